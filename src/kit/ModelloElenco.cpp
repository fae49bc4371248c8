#include "ModelloElenco.h"

#include "LettoreElenco.h"

#include <velkora/db/Database.h>
#include <velkora/db/DbError.h>
#include <velkora/db/Decimal.h>
#include <velkora/db/Query.h>
#include <velkora/db/QueryDataSet.h>

namespace velkora::kit {

QString testoValore(const QVariant& valore)
{
    if (valore.metaType() == QMetaType::fromType<db::Decimal>())
        return valore.value<db::Decimal>().toString(QLatin1Char(','));
    return db::valueToText(valore);
}

ModelloElenco::ModelloElenco(const DescrizioneArchivio& descrizione, db::Database& archivio,
                             QObject* parent)
    : QAbstractTableModel(parent)
    , m_descrizione(descrizione)
    , m_archivio(archivio)
    , m_selezione(descrizione)
{
    m_pausaConteggio.setSingleShot(true);
    m_pausaConteggio.setInterval(kPausaConteggio);
    connect(&m_pausaConteggio, &QTimer::timeout, this, &ModelloElenco::contaDopoLaPausa);
}

ModelloElenco::~ModelloElenco() = default;

LettoreElenco& ModelloElenco::lettore()
{
    if (!m_lettore) {
        m_lettore = std::make_unique<LettoreElenco>(m_selezione, m_archivio.databaseName(),
                                                    m_archivio.params());
        connect(m_lettore.get(), &LettoreElenco::paginaLetta, this, &ModelloElenco::ricevi);
        connect(m_lettore.get(), &LettoreElenco::errore, this, &ModelloElenco::erroreLettore);
    }
    return *m_lettore;
}

LettoreElenco& ModelloElenco::contatore()
{
    // The counts have an attachment of their own: a count of a long table never holds up the
    // pages of the next search.
    if (!m_contatore) {
        m_contatore = std::make_unique<LettoreElenco>(m_selezione, m_archivio.databaseName(),
                                                      m_archivio.params(), true);
        connect(m_contatore.get(), &LettoreElenco::conteggioLetto, this,
                [this](quint64 ricerca, const QStringList& parole, qint64 righe) {
                    if (parole.isEmpty()) {
                        // The whole table's number, unless the list was read again since.
                        if (ricerca < m_ricercaTotale)
                            return;
                        m_totale = righe + static_cast<qint64>(m_nuove.size());
                    } else if (ricerca == m_ricerca && parole == m_parole) {
                        m_trovate = righe;
                    } else {
                        return;
                    }
                    emit statoCambiato();
                });
        connect(m_contatore.get(), &LettoreElenco::errore, this, &ModelloElenco::erroreLettore);
    }
    return *m_contatore;
}

void ModelloElenco::erroreLettore(quint64 ricerca, const QString& dettaglio)
{
    if (ricerca != m_ricerca && ricerca != m_ricercaTotale)
        return;
    m_attesa = Attesa::Nessuna;
    emit statoCambiato();
    emit erroreLettura(dettaglio);
}

void ModelloElenco::apri()
{
    m_parole.clear();
    ++m_ricerca;
    m_ricercaTotale = m_ricerca;
    m_totale = -1;
    m_stima = -1;
    RichiestaPagina richiesta;
    richiesta.verso = RichiestaPagina::Verso::Inizio;
    richiesta.righe = kPagina;
    richiesta.generazione = ++m_generazione;
    m_attesa = Attesa::Sostituzione;
    // The first page is read before the window shows; a failure goes to the window.
    ricevi(m_selezione.leggi(m_archivio, nullptr, richiesta, &m_cursori));
    // The search's readers get ready once the window has painted its rows.
    QTimer::singleShot(0, this, [this] {
        lettore();
        contatore();
    });
}

void ModelloElenco::cerca(const QString& testo)
{
    const QStringList parole = paroleRicerca(testo);
    if (parole == m_parole && m_attesa != Attesa::Sostituzione)
        return;
    m_parole = parole;
    ++m_ricerca;
    m_trovate = -1;
    RichiestaPagina richiesta;
    richiesta.verso = RichiestaPagina::Verso::Inizio;
    chiedi(richiesta, Attesa::Sostituzione, Scelta{});
}

void ModelloElenco::ricarica(const RigaElenco& ancora)
{
    ++m_ricerca;
    m_ricercaTotale = m_ricerca;
    if (m_totale >= 0)
        m_stima = m_totale;
    m_totale = -1;
    m_trovate = -1;
    RichiestaPagina richiesta;
    richiesta.verso = RichiestaPagina::Verso::Intorno;
    richiesta.ancora = ancora;
    chiedi(richiesta, Attesa::Sostituzione,
           Scelta{ancora.empty() ? 0 : ancora.front().toLongLong(), false});
}

void ModelloElenco::ricaricaDacapo()
{
    ++m_ricerca;
    m_ricercaTotale = m_ricerca;
    if (m_totale >= 0)
        m_stima = m_totale;
    m_totale = -1;
    m_trovate = -1;
    chiedi(RichiestaPagina{}, Attesa::Sostituzione, Scelta{});
}

void ModelloElenco::seguito()
{
    if (m_fine || m_righe.empty() || m_attesa != Attesa::Nessuna)
        return;
    RichiestaPagina richiesta;
    richiesta.verso = RichiestaPagina::Verso::Dopo;
    richiesta.ancora = m_righe.back();
    chiedi(richiesta, Attesa::Seguito, Scelta{});
}

void ModelloElenco::precedenti()
{
    if (m_inizio || m_righe.empty() || m_attesa != Attesa::Nessuna)
        return;
    RichiestaPagina richiesta;
    richiesta.verso = RichiestaPagina::Verso::Prima;
    richiesta.ancora = m_righe.front();
    chiedi(richiesta, Attesa::Precedenti, Scelta{});
}

void ModelloElenco::vaiAllaFine()
{
    RichiestaPagina richiesta;
    richiesta.verso = RichiestaPagina::Verso::Fine;
    chiedi(richiesta, Attesa::Sostituzione, Scelta{0, true});
}

void ModelloElenco::vaiAllInizio()
{
    chiedi(RichiestaPagina{}, Attesa::Sostituzione, Scelta{});
}

void ModelloElenco::chiedi(RichiestaPagina richiesta, Attesa attesa, Scelta scelta)
{
    richiesta.parole = m_parole;
    richiesta.righe = kPagina;
    richiesta.generazione = ++m_generazione;
    m_attesa = attesa;
    m_scelta = scelta;
    if (!m_parole.isEmpty()) {
        lettore().chiediPagina(m_ricerca, richiesta);
        emit statoCambiato();
        return;
    }
    // The whole list: a short walk of the index in the window's own transaction, which sees
    // its unsaved rows. A search still running is of no use any more.
    if (m_lettore)
        m_lettore->annullaTutto(m_ricerca);
    if (m_contatore)
        m_contatore->annullaTutto(m_ricerca);
    try {
        ricevi(m_selezione.leggi(m_archivio, nullptr, richiesta, &m_cursori));
    } catch (const db::DbError& e) {
        m_attesa = Attesa::Nessuna;
        emit statoCambiato();
        emit erroreLettura(e.message());
    }
}

void ModelloElenco::applicaModifiche(std::vector<RigaElenco>& righe) const
{
    if (m_modificate.empty())
        return;
    for (RigaElenco& r : righe) {
        const auto trovata = m_modificate.find(r.front().toLongLong());
        if (trovata != m_modificate.end())
            r = trovata->second;
    }
}

void ModelloElenco::ricevi(const PaginaElenco& letta)
{
    // The answer to a request since replaced by another is of no use.
    if (letta.richiesta.generazione != m_generazione || m_attesa == Attesa::Nessuna)
        return;
    PaginaElenco pagina = letta;
    applicaModifiche(pagina.righe);
    // Still waiting while the rows change: the grid asks for no more rows in the middle of it.
    const Attesa attesa = m_attesa;
    m_attesa = Attesa::Sostituzione;
    switch (attesa) {
    case Attesa::Sostituzione:
        sostituisci(pagina);
        break;
    case Attesa::Seguito:
        aggiungiInFondo(pagina);
        break;
    case Attesa::Precedenti:
        aggiungiInCima(pagina);
        break;
    case Attesa::Nessuna:
        break;
    }
    m_attesa = Attesa::Nessuna;
    contaSeServe();
    emit statoCambiato();
}

void ModelloElenco::contaSeServe()
{
    // Held whole, the list's rows are its number.
    if (m_inizio && m_fine) {
        if (m_parole.isEmpty())
            m_totale = static_cast<qint64>(m_righe.size());
        else
            m_trovate = static_cast<qint64>(m_righe.size());
    }
    // The counts wait for a pause in the typing: a count of a long table started at every key
    // would only be stopped at the next one, and would take the engine from the next page.
    if ((m_totale < 0 && m_totaleChiesto != m_ricercaTotale)
        || (!m_parole.isEmpty() && m_trovate < 0 && m_trovateChieste != m_ricerca))
        m_pausaConteggio.start();
}

void ModelloElenco::contaDopoLaPausa()
{
    // Each count asked once per reading of the list and per search.
    if (m_totale < 0 && m_totaleChiesto != m_ricercaTotale) {
        m_totaleChiesto = m_ricercaTotale;
        contatore().chiediConteggio(m_ricercaTotale, {});
    }
    if (!m_parole.isEmpty() && m_trovate < 0 && m_trovateChieste != m_ricerca
        && m_attesa == Attesa::Nessuna) {
        m_trovateChieste = m_ricerca;
        contatore().chiediConteggio(m_ricerca, m_parole);
    }
}

void ModelloElenco::sostituisci(const PaginaElenco& pagina)
{
    beginResetModel();
    m_righe.assign(pagina.righe.begin(), pagina.righe.end());
    m_inizio = pagina.inizio;
    m_fine = pagina.fine;
    endResetModel();
    int scelta = -1;
    if (m_scelta.ultima && !m_righe.empty()) {
        scelta = static_cast<int>(m_righe.size()) - 1;
    } else if (m_scelta.codice != 0 || pagina.richiesta.verso == RichiestaPagina::Verso::Intorno) {
        scelta = rigaDelCodice(m_scelta.codice);
        if (scelta < 0 && pagina.richiesta.verso == RichiestaPagina::Verso::Intorno) {
            // The row is gone (deleted): the one that took its place, or the last.
            scelta = std::min(pagina.primaDellAncora, static_cast<int>(m_righe.size()) - 1);
        }
    }
    if (scelta < 0 && !m_righe.empty())
        scelta = 0;
    emit elencoSostituito(scelta);
}

void ModelloElenco::aggiungiInFondo(const PaginaElenco& pagina)
{
    m_fine = pagina.fine;
    std::vector<RigaElenco> nuove;
    for (const RigaElenco& r : pagina.righe) {
        // A row saved meanwhile may be read twice: it is shown once.
        if (rigaDelCodice(r.front().toLongLong()) < 0)
            nuove.push_back(r);
    }
    if (!nuove.empty()) {
        const int da = static_cast<int>(m_righe.size());
        beginInsertRows(QModelIndex(), da, da + static_cast<int>(nuove.size()) - 1);
        for (RigaElenco& r : nuove)
            m_righe.push_back(std::move(r));
        endInsertRows();
    }
    // The pages far above the view go.
    const int troppe = static_cast<int>(m_righe.size()) - kMassimo;
    if (troppe > 0) {
        beginRemoveRows(QModelIndex(), 0, troppe - 1);
        m_righe.erase(m_righe.begin(), m_righe.begin() + troppe);
        m_inizio = false;
        endRemoveRows();
        emit righeSopraCambiate(-troppe);
    }
}

void ModelloElenco::aggiungiInCima(const PaginaElenco& pagina)
{
    m_inizio = pagina.inizio;
    std::vector<RigaElenco> nuove;
    for (const RigaElenco& r : pagina.righe) {
        if (rigaDelCodice(r.front().toLongLong()) < 0)
            nuove.push_back(r);
    }
    if (!nuove.empty()) {
        beginInsertRows(QModelIndex(), 0, static_cast<int>(nuove.size()) - 1);
        m_righe.insert(m_righe.begin(), nuove.begin(), nuove.end());
        endInsertRows();
        emit righeSopraCambiate(static_cast<int>(nuove.size()));
    }
    // The pages far below the view go.
    const int troppe = static_cast<int>(m_righe.size()) - kMassimo;
    if (troppe > 0) {
        const int da = static_cast<int>(m_righe.size()) - troppe;
        beginRemoveRows(QModelIndex(), da, static_cast<int>(m_righe.size()) - 1);
        m_righe.erase(m_righe.begin() + da, m_righe.end());
        m_fine = false;
        endRemoveRows();
    }
}

const RigaElenco* ModelloElenco::riga(int r) const
{
    if (r < 0 || r >= static_cast<int>(m_righe.size()))
        return nullptr;
    return &m_righe[static_cast<size_t>(r)];
}

qint64 ModelloElenco::codice(int r) const
{
    const RigaElenco* valori = riga(r);
    return valori ? valori->front().toLongLong() : 0;
}

int ModelloElenco::rigaDelCodice(qint64 valore) const
{
    for (size_t r = 0; r < m_righe.size(); ++r) {
        if (m_righe[r].front().toLongLong() == valore)
            return static_cast<int>(r);
    }
    return -1;
}

void ModelloElenco::aggiornaRiga(const RigaElenco& valori)
{
    if (valori.empty())
        return;
    const qint64 chiave = valori.front().toLongLong();
    m_modificate[chiave] = valori;
    const int r = rigaDelCodice(chiave);
    if (r >= 0) {
        m_righe[static_cast<size_t>(r)] = valori;
        emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    }
}

QString ModelloElenco::testo(int r, int colonna) const
{
    const RigaElenco* valori = riga(r);
    if (!valori || colonna < 0 || colonna >= static_cast<int>(valori->size()))
        return {};
    // The row being edited shows the edit in progress.
    if (m_dataSet && m_dataSet->active()
        && (m_dataSet->state() == db::QueryDataSet::State::Edit
            || m_dataSet->state() == db::QueryDataSet::State::Insert)
        && m_dataSet->value(m_dataSet->fieldName(SelezioneElenco::kChiave)).toLongLong()
               == valori->front().toLongLong())
        return testoValore(m_dataSet->value(m_descrizione.colonne[static_cast<size_t>(colonna)].colonna));
    return testoValore((*valori)[static_cast<size_t>(colonna)]);
}

int ModelloElenco::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_righe.size());
}

int ModelloElenco::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_descrizione.colonne.size());
}

QVariant ModelloElenco::data(const QModelIndex& i, int role) const
{
    if (!i.isValid() || i.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return testo(i.row(), i.column());
    // The last column (notes, say) may run long: the grid shows it cut, the tooltip whole.
    if (role == Qt::ToolTipRole && i.column() == columnCount() - 1)
        return testo(i.row(), i.column());
    if (role == Qt::TextAlignmentRole
        && (i.column() == 0
            || m_descrizione.colonne[static_cast<size_t>(i.column())].tipo
                   != ColonnaArchivio::Tipo::Testo))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ModelloElenco::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= columnCount())
        return {};
    return m_descrizione.colonne[static_cast<size_t>(section)].etichetta;
}

bool ModelloElenco::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_fine && m_attesa == Attesa::Nessuna;
}

void ModelloElenco::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        seguito();
}

} // namespace velkora::kit
