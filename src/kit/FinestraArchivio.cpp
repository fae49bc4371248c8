#include <velkora/kit/FinestraArchivio.h>

#include "LimitiCampi.h"
#include "ModelloElenco.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <velkora/TabXForm.h>
#include <velkora/db/DbError.h>
#include <velkora/db/Decimal.h>
#include <velkora/db/QueryDataSet.h>
#include <velkora/db/UpdateSql.h>
#include <velkora/kit/ArchivioDitta.h>
#include <velkora/platform/MessageService.h>

namespace velkora::kit {

namespace {

const QString kErroreLettura = QStringLiteral(
    "Errore nella lettura dell'archivio: controllare il collegamento al database e riprovare.");
const QString kErroreRicerca = QStringLiteral(
    "Errore nella ricerca nell'archivio: controllare il collegamento al database e riprovare.");

const QString kErroreScrittura =
    QStringLiteral("Errore nella registrazione della riga: i dati inseriti restano nella finestra "
                   "e non sono ancora salvati.");

// The statements that write a row back: every column bound by name, the row found by the key it
// had when it was read.
void preparaScritture(db::UpdateSql& scritture, const DescrizioneArchivio& d)
{
    const QString chiave = d.colonne.front().colonna;
    QStringList colonne;
    QStringList parametri;
    QStringList assegnazioni;
    for (const ColonnaArchivio& c : d.colonne) {
        colonne << c.colonna;
        parametri << QLatin1Char(':') + c.colonna;
        assegnazioni << c.colonna + QStringLiteral("=:") + c.colonna;
    }
    const QString dove = QStringLiteral("WHERE ") + chiave + QStringLiteral("=:OLD_") + chiave;
    scritture.modifySql() = {QStringLiteral("UPDATE ") + d.tabella,
                             QStringLiteral("SET ") + assegnazioni.join(QStringLiteral(", ")),
                             dove};
    scritture.insertSql() = {QStringLiteral("INSERT INTO ") + d.tabella + QStringLiteral(" (")
                                 + colonne.join(QStringLiteral(", ")) + QLatin1Char(')'),
                             QStringLiteral("VALUES (") + parametri.join(QStringLiteral(", "))
                                 + QLatin1Char(')')};
    scritture.deleteSql() = {QStringLiteral("DELETE FROM ") + d.tabella, dove};
}

// The value a field's text stands for in its column: NULL for an empty field; an amount exact,
// with the column's decimals. A number still being typed ("12," or "-") counts as far as it goes.
QVariant valoreDelCampo(const ColonnaArchivio& c, int decimali, const QString& testo)
{
    if (c.tipo == ColonnaArchivio::Tipo::Testo)
        return testo.isEmpty() ? QVariant() : QVariant(testo);
    QString cifre = testo.trimmed();
    while (!cifre.isEmpty() && !cifre.back().isDigit())
        cifre.chop(1);
    if (cifre.isEmpty() || cifre == QLatin1String("-"))
        return {};
    const std::optional<db::Decimal> numero = db::Decimal::fromString(cifre);
    if (!numero)
        return {};
    if (c.tipo == ColonnaArchivio::Tipo::Intero)
        return QVariant(numero->integerPart());
    const std::optional<db::Decimal> esatto = numero->rescaled(decimali);
    return esatto ? QVariant::fromValue(*esatto) : QVariant();
}

} // namespace

QString testoConteggioElenco(const NomiRighe& nomi, const ModelloElenco& modello)
{
    const qint64 totale = modello.totale();
    const qint64 trovate = modello.trovate();
    if (totale >= 0 && trovate >= 0)
        return FinestraElenco::testoConteggio(nomi, static_cast<int>(totale),
                                              static_cast<int>(trovate));
    // Still being counted: what is known is said as what it is, never as the exact number.
    // The rows read so far when the list goes on beyond them are fewer than all; the number
    // counted before the list was read again is about right.
    const qint64 tenute = modello.rowCount();
    const bool oltre = !(modello.inizio() && modello.fine()) && tenute > 0;
    auto quante = [&](qint64 esatte, qint64 stima) -> QString {
        if (esatte >= 0)
            return QString::number(esatte);
        if (stima > tenute || (stima >= 0 && !oltre))
            return QStringLiteral("circa %1").arg(stima);
        if (oltre)
            return QStringLiteral("più di %1").arg(tenute);
        return {};
    };
    QString testo = quante(trovate, modello.parole().isEmpty() ? modello.stimaTotale() : -1);
    if (testo.isEmpty())
        return QStringLiteral("Conteggio in corso...");
    if (!modello.parole().isEmpty()) {
        const QString di = quante(totale, modello.stimaTotale());
        if (!di.isEmpty() && di != testo)
            testo += QStringLiteral(" di ") + di;
    }
    testo[0] = testo[0].toUpper();
    return testo + QLatin1Char(' ') + nomi.plurale + QStringLiteral(", conteggio in corso...");
}

FinestraArchivio::FinestraArchivio(const DescrizioneArchivio& descrizione, qint32 numUser,
                                   const platform::Environment& environment)
    : FinestraElenco(descrizione.nomeFinestra, descrizione.nomi, environment)
    , m_descrizione(descrizione)
    , m_numUser(numUser)
{
    m_modello = new ModelloElenco(m_descrizione, TabX->IBDatabase1, this);
    impostaModello(m_modello);
    // The search looks in the database, not in the rows the grid holds: the list window's
    // filter of the rows held stays empty.
    disconnect(EditCerca, &QLineEdit::textChanged, this, nullptr);
    connect(EditCerca, &QLineEdit::textChanged, this, [this](const QString& testo) {
        if (!m_pronta)
            return;
        // The row being left is written first, as on every move.
        if (!registraModifica())
            return;
        m_modello->cerca(testo);
    });
    connect(m_modello, &ModelloElenco::statoCambiato, this, &FinestraArchivio::aggiornaStato);
    connect(m_modello, &ModelloElenco::elencoSostituito, this, &FinestraArchivio::elencoSostituito);
    connect(m_modello, &ModelloElenco::righeSopraCambiate, this, [this](int differenza) {
        // The grid stays on the rows it showed: its scroll range first takes in the rows.
        Griglia->doItemsLayout();
        QScrollBar* barra = Griglia->verticalScrollBar();
        barra->setValue(barra->value() + differenza);
    });
    connect(m_modello, &ModelloElenco::erroreLettura, this, [this](const QString& dettaglio) {
        TabX->messages().error(kErroreRicerca, dettaglio, this);
    });
    // At the top of the rows held, the rows before them are read, so that there is always
    // something to scroll up to (the grid reads the rows after by itself).
    Griglia->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    auto cima = [this] {
        QTimer::singleShot(0, this, [this] {
            const QScrollBar* barra = Griglia->verticalScrollBar();
            if (m_pronta && barra->value() == barra->minimum() && !m_modello->inizio()
                && !m_modello->inAttesa())
                m_modello->precedenti();
        });
    };
    connect(Griglia->verticalScrollBar(), &QScrollBar::valueChanged, this, cima);
    connect(m_modello, &ModelloElenco::statoCambiato, this, cima);
    Griglia->installEventFilter(this);
    EditCerca->setPlaceholderText(descrizione.suggerimentoRicerca);
    EditCerca->setMinimumWidth(280);
    for (size_t i = 0; i < m_descrizione.colonne.size(); ++i)
        Griglia->setColumnWidth(static_cast<int>(i), m_descrizione.colonne[i].larghezza);
    creaCampi();
    if (!TabX->IBDatabaseUser.attached())
        return;
    // The user, his company and the archive of that company, read together.
    const QString archivio =
        TabX->SetUserPerNumConParametro(numUser, QString::fromLatin1(kParametroArchivio));
    setWindowTitle(descrizione.titolo + QStringLiteral(" - ") + TabX->DittaCorrente);
    if (!apriArchivio(*TabX, archivio))
        return;
    apriDati();
    if (!m_pronta)
        return;
    ricordaPosizione(numUser, descrizione.situazione, descrizione.progetto);
    // Nothing on the screen depends on the script row: it is written on the next turn of the
    // event loop, after the first rows are painted. So is the description of the columns, which
    // the fields need only once the user can type.
    QTimer::singleShot(0, this, &FinestraArchivio::scriviRigaScript);
    QTimer::singleShot(0, this, [this] {
        if (!m_limiti)
            leggiLimiti();
    });
}

void FinestraArchivio::scriviRigaScript()
{
    try {
        // The window's script row, per project, window and user; nothing here runs it.
        TabX->IniScriptForm(m_descrizione.progettoScript, m_descrizione.nomeFinestra,
                            QStringLiteral("0"), QString::number(m_numUser),
                            QStringLiteral("// ") + m_descrizione.titolo
                                + QStringLiteral(": nessuna istruzione"),
                            QStringLiteral("0"));
    } catch (const db::DbError& errore) {
        // Only the script row is missing: the window works without it.
        qWarning("Riga dello script della finestra non scritta: %s", qUtf8Printable(errore.message()));
    }
}

FinestraArchivio::~FinestraArchivio() = default;

void FinestraArchivio::creaCampi()
{
    // The fields of the selected row, two columns of label and field.
    auto* dettaglio = new QGridLayout;
    LabelCodice = new QLabel(this);
    LabelCodice->setObjectName(QStringLiteral("LabelCodice"));
    dettaglio->addWidget(new QLabel(m_descrizione.colonne.front().etichetta + QLatin1Char(':'), this),
                         0, 0);
    dettaglio->addWidget(LabelCodice, 0, 1);
    const int perColonna = static_cast<int>(m_descrizione.colonne.size()) / 2;
    for (size_t i = 1; i < m_descrizione.colonne.size(); ++i) {
        const ColonnaArchivio& c = m_descrizione.colonne[i];
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit") + c.colonna);
        limitaCampo(*edit, c, nullptr);
        if (c.tipo != ColonnaArchivio::Tipo::Testo)
            edit->setAlignment(Qt::AlignRight);
        auto* etichetta = new QLabel(c.etichetta + QLatin1Char(':'), this);
        etichetta->setBuddy(edit);
        const int posto = static_cast<int>(i);
        const int riga = posto <= perColonna ? posto : posto - perColonna;
        const int colonna = posto <= perColonna ? 0 : 2;
        dettaglio->addWidget(etichetta, riga, colonna);
        if (c.lunghezza > 0 && c.lunghezza <= 5) {
            // A postcode, a province, a unit: as wide as its few characters, not as the column.
            edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(
                                    QString(c.lunghezza + 2, QLatin1Char('M'))));
            dettaglio->addWidget(edit, riga, colonna + 1, Qt::AlignLeft);
        } else {
            dettaglio->addWidget(edit, riga, colonna + 1);
        }
        Campi.push_back(edit);
        connect(edit, &QLineEdit::textEdited, this,
                [this, posto](const QString& testo) { campoModificato(posto, testo); });
    }
    dettaglio->setColumnStretch(1, 1);
    dettaglio->setColumnStretch(3, 1);

    ButtonNuovo = pulsante(QStringLiteral("ButtonNuovo"), QStringLiteral("&Nuovo"));
    ButtonElimina = pulsante(QStringLiteral("ButtonElimina"), QStringLiteral("&Elimina"));
    ButtonAnnulla = pulsante(QStringLiteral("ButtonAnnulla"), QStringLiteral("A&nnulla"));
    ButtonAggiorna = pulsante(QStringLiteral("ButtonAggiorna"), QStringLiteral("A&ggiorna"));
    ButtonSalva = pulsante(QStringLiteral("ButtonSalva"), QStringLiteral("&Salva"));
    ButtonStampa = pulsante(QStringLiteral("ButtonStampa"), QStringLiteral("Stam&pa"));
    ButtonEsporta = pulsante(QStringLiteral("ButtonEsporta"), QStringLiteral("Espor&ta"));
    ButtonChiudi = pulsante(QStringLiteral("ButtonChiudi"), QStringLiteral("C&hiudi"));
    ButtonSalva->setIconSize(QSize(16, 16));

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(ButtonNuovo);
    pulsanti->addWidget(ButtonElimina);
    pulsanti->addSpacing(12);
    pulsanti->addWidget(ButtonAnnulla);
    pulsanti->addWidget(ButtonAggiorna);
    pulsanti->addWidget(ButtonSalva);
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonStampa);
    pulsanti->addWidget(ButtonEsporta);
    pulsanti->addWidget(ButtonChiudi);
    corpo()->addLayout(dettaglio);
    corpo()->addLayout(pulsanti);

    connect(Griglia->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &FinestraArchivio::seguiSelezione);
    connect(ButtonNuovo, &QPushButton::clicked, this, &FinestraArchivio::NuovoClick);
    connect(ButtonElimina, &QPushButton::clicked, this, &FinestraArchivio::EliminaClick);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &FinestraArchivio::AnnullaClick);
    connect(ButtonAggiorna, &QPushButton::clicked, this, &FinestraArchivio::AggiornaClick);
    connect(ButtonSalva, &QPushButton::clicked, this, &FinestraArchivio::SalvaClick);
    connect(ButtonStampa, &QPushButton::clicked, this, &FinestraArchivio::StampaClick);
    connect(ButtonEsporta, &QPushButton::clicked, this, &FinestraArchivio::EsportaClick);
    connect(ButtonChiudi, &QPushButton::clicked, this, &QWidget::close);
    auto* salva = new QShortcut(QKeySequence::Save, this);
    connect(salva, &QShortcut::activated, this, &FinestraArchivio::SalvaClick);

    resize(980, 600);
    impostaPulsanteSalva(false);
}

void FinestraArchivio::leggiLimiti()
{
    try {
        m_limiti = std::make_unique<QHash<QString, LimiteColonna>>(
            leggiLimitiColonne(TabX->IBDatabase1, m_descrizione.tabella));
    } catch (const db::DbError& errore) {
        // The fields keep the limits the module described; the read of the rows that follows
        // says what is wrong with the archive.
        qWarning("Descrizione delle colonne non letta: %s", qUtf8Printable(errore.message()));
        return;
    }
    for (size_t i = 1; i < m_descrizione.colonne.size(); ++i)
        limitaCampo(*Campi[i - 1], m_descrizione.colonne[i], limite(i));
}

const LimiteColonna* FinestraArchivio::limite(size_t colonna) const
{
    if (!m_limiti)
        return nullptr;
    const auto trovato = m_limiti->constFind(m_descrizione.colonne[colonna].colonna.toUpper());
    return trovato == m_limiti->cend() ? nullptr : &trovato.value();
}

bool FinestraArchivio::valoriAmmessi()
{
    // What the fields refused as typed is checked again on the row itself, whatever put it
    // there, before any statement reaches the engine.
    if (!m_dataSet || (m_dataSet->state() != db::QueryDataSet::State::Edit
                       && m_dataSet->state() != db::QueryDataSet::State::Insert))
        return true;
    if (!m_limiti)
        leggiLimiti();
    for (size_t i = 1; i < m_descrizione.colonne.size(); ++i) {
        const LimiteColonna* l = limite(i);
        if (!l)
            continue;
        const ColonnaArchivio& c = m_descrizione.colonne[i];
        if (const std::optional<QString> rifiuto = l->rifiuto(c.etichetta, m_dataSet->value(c.colonna))) {
            TabX->messages().error(*rifiuto, this);
            Campi[i - 1]->setFocus();
            return false;
        }
    }
    return true;
}

void FinestraArchivio::apriDati()
{
    m_scritture = std::make_unique<db::UpdateSql>();
    preparaScritture(*m_scritture, m_descrizione);
    // The dataset holds the selected row only, read when the user edits it or a service works on
    // it; the grid's rows are the model's.
    m_dataSet = std::make_unique<db::QueryDataSet>(&TabX->IBDatabase1);
    const SelezioneElenco::Istruzione riga = m_modello->selezione().riga(0);
    m_dataSet->setSql(riga.righe);
    m_dataSet->setParam(QStringLiteral("K"), qint64(0));
    m_dataSet->setUpdateObject(m_scritture.get());
    m_modello->impostaDataSet(m_dataSet.get());
    try {
        m_modello->apri();
    } catch (const db::DbError& errore) {
        // The archive is not checked for the table beforehand, which would cost every opening
        // a read: only a read that failed asks whether the table is there.
        if (!segnalaTabellaMancante(*TabX, m_descrizione.tabella))
            TabX->messages().error(kErroreLettura, errore.message(), this);
        return;
    }
    m_pronta = true;
    mostraRiga();
    aggiornaStato();
}

bool FinestraArchivio::modificato() const
{
    return tagPulsante(*ButtonSalva) == 1;
}

void FinestraArchivio::impostaPulsanteSalva(bool rosso)
{
    setTagPulsante(*ButtonSalva, rosso ? 1 : 0);
    ButtonSalva->setIcon(QIcon(QPixmap(rosso ? TabX->PercorsoRosso : TabX->PercorsoVerde)));
}

qint32 FinestraArchivio::codiceSelezionato() const
{
    return static_cast<qint32>(m_modello->codice(rigaCorrente()));
}

bool FinestraArchivio::selezionaCodice(qint32 codice)
{
    if (const int riga = m_modello->rigaDelCodice(codice); riga >= 0) {
        vaiARigaModello(riga, 1);
        return true;
    }
    // A row not among the pages held: the list is read again around it, the search cleared when
    // it hides the row.
    std::vector<QVariant> valori;
    try {
        const SelezioneElenco::Istruzione istruzione = m_modello->selezione().riga(codice);
        db::Query query(&TabX->IBDatabase1);
        query.setSql(istruzione.righe);
        for (const auto& [nome, valore] : istruzione.parametri)
            query.setParam(nome, valore);
        query.open();
        std::vector<std::vector<QVariant>> righe = query.takeRows();
        if (righe.empty())
            return false;
        valori = std::move(righe.front());
    } catch (const db::DbError& errore) {
        TabX->messages().error(kErroreLettura, errore.message(), this);
        return false;
    }
    if (!EditCerca->text().isEmpty()) {
        const QSignalBlocker blocco(EditCerca);
        EditCerca->clear();
        m_modello->cerca(QString());
    }
    m_modello->ricarica(valori);
    const int riga = m_modello->rigaDelCodice(codice);
    if (riga < 0)
        return false;
    vaiARigaModello(riga, 1);
    return true;
}

std::vector<QVariant> FinestraArchivio::valoriDataSet() const
{
    std::vector<QVariant> valori;
    for (int c = 0; c < m_dataSet->fieldCount(); ++c)
        valori.push_back(m_dataSet->value(m_dataSet->fieldName(c)));
    return valori;
}

bool FinestraArchivio::allineaDataSet()
{
    if (!m_dataSet)
        return false;
    const qint64 codice = m_modello->codice(rigaCorrente());
    const QString chiave = m_descrizione.colonne.front().colonna;
    if (m_dataSet->active() && !m_dataSet->isEmpty() && !m_dataSet->eof()
        && m_dataSet->asInteger(chiave) == codice)
        return true;
    if (m_dataSet->state() == db::QueryDataSet::State::Edit
        || m_dataSet->state() == db::QueryDataSet::State::Insert)
        return false;
    // A new row not saved yet is held by the dataset beside the row it was made on.
    if (m_dataSet->active() && codice != 0
        && m_dataSet->locate(chiave, QString::number(codice)))
        return true;
    try {
        m_dataSet->close();
        m_dataSet->setParam(QStringLiteral("K"), codice);
        m_dataSet->open();
    } catch (const db::DbError& errore) {
        TabX->messages().error(kErroreLettura, errore.message(), this);
        return false;
    }
    return true;
}

void FinestraArchivio::seguiSelezione()
{
    if (!m_pronta || !m_dataSet)
        return;
    const qint64 codice = m_modello->codice(rigaCorrente());
    const bool inModifica = m_dataSet->state() == db::QueryDataSet::State::Edit
                            || m_dataSet->state() == db::QueryDataSet::State::Insert;
    if (inModifica
        && m_dataSet->asInteger(m_descrizione.colonne.front().colonna) != codice) {
        // Leaving a row that was changed writes it into the open transaction, as a grid posts
        // the row it leaves; it is committed by the save.
        const qint64 lasciata = m_dataSet->asInteger(m_descrizione.colonne.front().colonna);
        if (!registraModifica()) {
            const int torna = m_modello->rigaDelCodice(lasciata);
            if (torna >= 0) {
                const QModelIndex indice = filtro()->mapFromSource(m_modello->index(torna, 1));
                const QSignalBlocker blocco(Griglia->selectionModel());
                Griglia->setCurrentIndex(indice);
                Griglia->selectRow(indice.row());
            }
            return;
        }
    }
    mostraRiga();
    aggiornaStato();
}

void FinestraArchivio::mostraRiga()
{
    const int riga = rigaCorrente();
    const RigaElenco* valori = m_modello->riga(riga);
    LabelCodice->setText(valori ? m_modello->testo(riga, 0) : QString());
    for (size_t i = 0; i < Campi.size(); ++i) {
        Campi[i]->setText(valori ? m_modello->testo(riga, static_cast<int>(i + 1)) : QString());
        Campi[i]->setEnabled(valori != nullptr);
        Campi[i]->setCursorPosition(0);
    }
}

void FinestraArchivio::campoModificato(int campo, const QString& testo)
{
    if (!m_pronta || rigaCorrente() < 0)
        return;
    if (m_dataSet->state() == db::QueryDataSet::State::Browse
        || m_dataSet->state() == db::QueryDataSet::State::Inactive) {
        if (!allineaDataSet() || m_dataSet->isEmpty() || !bloccaRiga()) {
            mostraRiga(); // the edit does not begin: what was typed goes
            return;
        }
        m_dataSet->edit();
    }
    const ColonnaArchivio& colonna = m_descrizione.colonne[static_cast<size_t>(campo)];
    m_dataSet->setField(colonna.colonna,
                        valoreDelCampo(colonna,
                                       decimaliColonna(colonna, limite(static_cast<size_t>(campo))),
                                       testo));
    const int riga = m_modello->rigaDelCodice(
        m_dataSet->asInteger(m_descrizione.colonne.front().colonna));
    if (riga >= 0)
        emit m_modello->dataChanged(m_modello->index(riga, 0),
                                    m_modello->index(riga, m_modello->columnCount() - 1));
}

bool FinestraArchivio::registraModifica()
{
    if (!m_dataSet || (m_dataSet->state() != db::QueryDataSet::State::Edit
                       && m_dataSet->state() != db::QueryDataSet::State::Insert))
        return true;
    if (!valoriAmmessi())
        return false;
    try {
        m_dataSet->post();
        // The grid shows what was written, though it is saved only by the save.
        m_modello->aggiornaRiga(valoriDataSet());
    } catch (const db::DbError& errore) {
        TabX->messages().error(kErroreScrittura, errore.message(), this);
        return false;
    } catch (const db::DbLogicError& errore) {
        // A value the archive cannot hold (a character outside its character set): the layer
        // refused it before writing, and its message says which field and why.
        TabX->messages().error(errore.describe(), this);
        return false;
    } catch (const db::RecordDeleted& errore) {
        // The row is gone from the table and from the dataset: the grid follows.
        const platform::FailureText testo = errore.describe();
        TabX->messages().warning(testo.message, testo.detail, this);
        ricaricaGriglia();
        return false;
    }
    return true;
}

void FinestraArchivio::ricaricaGriglia()
{
    // Nothing the window wrote is pending any more once the save button is green.
    if (!modificato())
        m_modello->dimenticaModifiche();
    if (m_dataSet->active() && m_dataSet->state() != db::QueryDataSet::State::Browse) {
        // A row still being edited (a save that failed): only that row can have changed.
        const int riga = m_modello->rigaDelCodice(
            m_dataSet->asInteger(m_descrizione.colonne.front().colonna));
        if (riga >= 0)
            emit m_modello->dataChanged(m_modello->index(riga, 0),
                                        m_modello->index(riga, m_modello->columnCount() - 1));
        mostraRiga();
        aggiornaStato();
        return;
    }
    // The row the dataset is on (the one the user was on, or a new one), else where the row
    // the user was on stood (it was deleted).
    std::vector<QVariant> ancora = m_ancora;
    if (m_dataSet->active() && !m_dataSet->isEmpty() && !m_dataSet->eof())
        ancora = valoriDataSet();
    if (ancora.empty())
        m_modello->ricaricaDacapo();
    else
        m_modello->ricarica(ancora);
    mostraRiga();
    aggiornaStato();
}

void FinestraArchivio::elencoSostituito(int riga)
{
    if (riga >= 0) {
        const QModelIndex indice = filtro()->mapFromSource(m_modello->index(riga, 1));
        Griglia->setCurrentIndex(indice);
        Griglia->selectRow(indice.row());
        Griglia->scrollTo(indice);
    }
    mostraRiga();
    aggiornaStato();
}

bool FinestraArchivio::eventFilter(QObject* oggetto, QEvent* evento)
{
    // Ctrl+End and Ctrl+Home go to the list's last and first rows, not those of the pages held.
    if (oggetto == Griglia && evento->type() == QEvent::KeyPress) {
        const auto* tasto = static_cast<QKeyEvent*>(evento);
        if (tasto->modifiers() & Qt::ControlModifier) {
            if (tasto->key() == Qt::Key_End && !m_modello->fine()) {
                if (registraModifica())
                    m_modello->vaiAllaFine();
                return true;
            }
            if (tasto->key() == Qt::Key_Home && !m_modello->inizio()) {
                if (registraModifica())
                    m_modello->vaiAllInizio();
                return true;
            }
        }
    }
    return FinestraElenco::eventFilter(oggetto, evento);
}

void FinestraArchivio::aggiornaStato()
{
    if (!m_modello)
        return;
    LabelConteggio->setText(m_modello->inAttesa() && !m_modello->parole().isEmpty()
                                ? QStringLiteral("Ricerca in corso...")
                                : testoConteggioElenco(m_descrizione.nomi, *m_modello));
    if (ButtonElimina) // not while the window is still being built
        ButtonElimina->setEnabled(rigaCorrente() >= 0);
}

bool FinestraArchivio::puoChiudere()
{
    return !m_pronta || salvaOScarta();
}

} // namespace velkora::kit
