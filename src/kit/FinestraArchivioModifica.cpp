// Saving, discarding, deleting and adding rows, the row lock taken before an edit, and the rows
// handed to the print library or exported to a spreadsheet: each editing step is one of the data
// form's services on the window's dataset, its bookmark and its save button. What the window
// adds is keeping the grid in step with the dataset and never letting a change be dropped
// without the user saying so.
#include <velkora/kit/FinestraArchivio.h>

#include "EsportazioneElenco.h"
#include "ModelloElenco.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <velkora/TabXForm.h>
#include <velkora/db/DbError.h>
#include <velkora/db/QueryDataSet.h>
#include <velkora/platform/MessageService.h>
#include <velkora/platform/SilentAbort.h>
#include <velkora/services/PrintLibrary.h>

namespace velkora::kit {

namespace {

const QString kErroreSalvataggio = QStringLiteral(
    "Errore nel salvataggio: le modifiche non sono state salvate e restano nella finestra.");
const QString kErroreLettura = QStringLiteral(
    "Errore nella lettura dell'archivio: controllare il collegamento al database e riprovare.");
const QString kErroreNuovo = QStringLiteral("Errore nella creazione della nuova riga.");

// The rows a print or an export reads from the database at a time.
constexpr int kRigheStretto = 1000;

// Runs a reading of the rows of the search; false, after saying why, when it failed.
template <typename Lettura>
bool leggiRighe(QWidget& finestra, TTabXForm& tabX, Lettura lettura)
{
    try {
        lettura();
    } catch (const db::DbError& e) {
        tabX.messages().error(kErroreLettura, e.message(), &finestra);
        return false;
    } catch (const db::DbLogicError& e) {
        // A searched word the archive cannot hold, or the transaction ended under the cursor:
        // its message says which.
        tabX.messages().error(e.describe(), &finestra);
        return false;
    }
    return true;
}

} // namespace

bool FinestraArchivio::bloccaRiga()
{
    try {
        TabX->EventoBeforeEditDataSet(*m_dataSet, *ButtonSalva, m_descrizione.tabella);
    } catch (const db::DbLogicError& e) {
        // A value the layer refused before writing it: its message names the field and why.
        TabX->messages().error(e.describe(), this);
        ricaricaGriglia();
        return false;
    } catch (const platform::SilentAbort&) {
        return false; // the probe has shown the warning, naming who holds the row
    }
    return true;
}

template <typename Servizio> bool FinestraArchivio::esegui(const QString& errore, Servizio servizio)
{
    // The services work on the dataset's row: the one the user is on. The list comes back to it
    // after they read the rows again, not to the first one (a No to a deletion must not move
    // the list), or to where it stood when it is gone.
    if (!allineaDataSet())
        return false;
    m_ancora.clear();
    if (const RigaElenco* riga = m_modello->riga(rigaCorrente()))
        m_ancora = *riga;
    if (m_dataSet->active() && !m_dataSet->isEmpty() && !m_dataSet->eof()) {
        m_segnalibro = {m_dataSet->asString(m_descrizione.colonne.front().colonna),
                        m_dataSet->row()};
        m_segnalibroValido = true;
    }
    try {
        servizio();
    } catch (const db::DbError& e) {
        TabX->messages().error(errore, e.message(), this);
        // The grid shows what the dataset holds now, whatever step failed.
        ricaricaGriglia();
        return false;
    } catch (const db::DbLogicError& e) {
        TabX->messages().error(e.describe(), this);
        ricaricaGriglia();
        return false;
    } catch (const platform::SilentAbort&) {
        // The service has told the user why it stopped (a row deleted by another user).
        ricaricaGriglia();
        return false;
    }
    ricaricaGriglia();
    return true;
}

void FinestraArchivio::SalvaClick()
{
    if (!m_pronta || !valoriAmmessi())
        return;
    esegui(kErroreSalvataggio, [this] {
        TabX->ChiudiTransEAggiorna(*m_dataSet, m_segnalibro, m_segnalibroValido, *ButtonSalva);
    });
}

void FinestraArchivio::AnnullaClick()
{
    if (!m_pronta)
        return;
    esegui(kErroreLettura,
           [this] { TabX->Annulla(*m_dataSet, m_segnalibro, m_segnalibroValido, *ButtonSalva); });
}

void FinestraArchivio::AggiornaClick()
{
    if (!m_pronta || !valoriAmmessi())
        return;
    esegui(kErroreSalvataggio, [this] {
        TabX->AggiornamentoDaPulsante(*m_dataSet, m_segnalibro, m_segnalibroValido, *ButtonSalva);
    });
}

bool FinestraArchivio::salvaOScarta()
{
    if (!modificato())
        return true;
    // The edit in progress goes into the transaction first, so that the answer decides about
    // every change alike: Yes commits them all, No rolls them all back.
    if (!registraModifica())
        return false;
    return esegui(kErroreSalvataggio, [this] {
        TabX->Chiudi(*m_dataSet, m_segnalibro, m_segnalibroValido, *ButtonSalva);
        // After a No the transaction is a fresh one and this commits nothing.
        TabX->ChiudiTransazione(*m_dataSet, m_segnalibro, m_segnalibroValido, *ButtonSalva);
    });
}

void FinestraArchivio::EliminaClick()
{
    if (!m_pronta || rigaCorrente() < 0)
        return;
    // The deletion reads the rows again first, which would drop unsaved changes of the window
    // without a word: the user decides about them before.
    const qint32 codice = codiceSelezionato();
    if (!salvaOScarta())
        return;
    selezionaCodice(codice);
    esegui(kErroreLettura,
           [this] { TabX->Elimina(*m_dataSet, m_segnalibro, m_segnalibroValido, *ButtonSalva); });
}

void FinestraArchivio::NuovoClick()
{
    if (!m_pronta || !valoriAmmessi())
        return;
    // The data form's generator service saves pending work, reads the rows again, appends the
    // new row with the generator's next value and posts it into the open transaction: the save
    // button turns red until the user saves.
    const bool fatto = esegui(kErroreNuovo, [this] {
        try {
            TabX->NuovoIntSuGeneratore(*m_dataSet, m_segnalibro, m_segnalibroValido, *ButtonSalva,
                                       m_descrizione.tabella, m_descrizione.generatore);
        } catch (const db::DbError&) {
            // A row that could not be posted is dropped, not left half-made in the grid.
            if (m_dataSet->state() == db::QueryDataSet::State::Insert)
                m_dataSet->cancel();
            throw;
        }
        impostaPulsanteSalva(true);
        // Not saved yet, so not seen by the count of the saved rows: the list counts it.
        m_modello->rigaNuova(m_dataSet->asInteger(m_descrizione.colonne.front().colonna));
    });
    if (fatto && !Campi.empty())
        Campi.front()->setFocus();
}

void FinestraArchivio::StampaClick()
{
    if (!m_pronta)
        return;
    // A field being typed into is part of what the user sees: it goes into the rows first. The
    // print takes every row the search finds, held by the grid or not.
    if (!registraModifica())
        return;
    // The rows the search shows, as read (amounts reach the report as numbers): the print
    // library gets the selection not opened, and reads it again through a cursor for each walk
    // over the rows, so a list of any length never sits whole in memory. The statement is tried
    // here first, so that a search that cannot run is said as the window says it (and compared
    // another way when the engine lacks its collation).
    {
        CursoreRicerca prova(m_modello->selezione(), TabX->IBDatabase1, nullptr, m_modello->parole());
        if (!leggiRighe(*this, *TabX, [&] { prova.prossime(1); }))
            return;
    }
    db::QueryDataSet righe(&TabX->IBDatabase1);
    const SelezioneElenco::Istruzione istruzione = m_modello->selezione().tutte(m_modello->parole());
    righe.setSql(istruzione.righe);
    for (const auto& [nome, valore] : istruzione.parametri)
        righe.setParam(nome, valore);
    // The print call hands the title and the layout's name through the form's parameters, and
    // sets only parameters the form holds: the window's form gets them the first time.
    for (const char* nome : {kPrintTitleParameter, kPrintReportParameter, kParametroColonneStampa}) {
        if (!TabX->SetV(QString::fromLatin1(nome), QString()))
            TabX->Inserisci(QString(), QString::fromLatin1(nome), QString(), QString(), QString(),
                            QString(), QString(), QString(), QString());
    }
    // The report reads like the window: its captions, numbers on the right with their decimals.
    // The description is longer than a parameter's text holds: it goes in its memo.
    TabX->SetM(QString::fromLatin1(kParametroColonneStampa),
               testoColonneVista(colonneVista(m_descrizione.colonne, *Griglia)));
    TabX->LanciaStampaConDll(m_descrizione.titolo, m_descrizione.nomeReport, righe);
}

void FinestraArchivio::EsportaClick()
{
    if (!m_pronta)
        return;
    if (!registraModifica())
        return;
    // What is written is what the search shows, every row of it whether the grid holds it or
    // not, as the database holds it: read once the user has chosen the file, a stretch at a time
    // through a cursor in the window's transaction (which sees its rows not saved yet, as the
    // grid does), each stretch written before the next is read.
    const auto sorgente = [this]() -> std::optional<SorgenteEsportazione> {
        auto cursore = std::make_shared<CursoreRicerca>(m_modello->selezione(), TabX->IBDatabase1,
                                                        nullptr, m_modello->parole());
        const size_t colonne = m_descrizione.colonne.size();
        auto leggi = [this, cursore, colonne](std::vector<RigaEsportazione>& righe) {
            righe.clear();
            std::vector<RigaElenco> lette;
            if (!leggiRighe(*this, *TabX, [&] { lette = cursore->prossime(kRigheStretto); }))
                return false;
            righe.reserve(lette.size());
            for (RigaElenco& r : lette) {
                r.resize(colonne); // the order's own columns after the window's go
                righe.push_back(std::move(r));
            }
            return true;
        };
        // The first stretch at once: a search that cannot run is said before any progress.
        auto prima = std::make_shared<std::vector<RigaEsportazione>>();
        if (!leggi(*prima))
            return std::nullopt;
        SorgenteEsportazione righe;
        // The number the window counted is enough for the progress; a list longer than a
        // stretch and not counted yet is counted here.
        righe.totale = static_cast<qsizetype>(prima->size());
        if (prima->size() >= static_cast<size_t>(kRigheStretto)) {
            qint64 trovate = m_modello->trovate();
            if (trovate < 0
                && !leggiRighe(*this, *TabX, [&] {
                       trovate = m_modello->selezione().conta(TabX->IBDatabase1, nullptr,
                                                              m_modello->parole());
                   }))
                return std::nullopt;
            righe.totale = static_cast<qsizetype>(trovate);
        }
        righe.prossime = [leggi, prima](std::vector<RigaEsportazione>& stretto) mutable {
            if (prima) {
                stretto = std::move(*prima);
                prima.reset();
                return true;
            }
            return leggi(stretto);
        };
        return righe;
    };
    esportaElenco(*this, *TabX, m_descrizione.titolo, colonneVista(m_descrizione.colonne, *Griglia),
                  sorgente);
}

bool FinestraArchivio::leggiMostrate(MemTable& righe) const
{
    // The key stays a number, so the report aligns and totals it as it does the dataset's.
    std::vector<MemTable::FieldDef> campi;
    const size_t colonne = m_descrizione.colonne.size();
    for (size_t c = 0; c < colonne; ++c)
        campi.push_back({m_descrizione.colonne[c].colonna,
                         c == 0 ? MemTable::FieldType::LargeInt : MemTable::FieldType::Memo});
    righe.setFields(std::move(campi));
    righe.open();
    auto* finestra = const_cast<FinestraArchivio*>(this);
    // In the window's transaction, which sees its rows not saved yet, as the grid does.
    CursoreRicerca cursore(m_modello->selezione(), TabX->IBDatabase1, nullptr, m_modello->parole());
    for (;;) {
        std::vector<RigaElenco> lette;
        if (!leggiRighe(*finestra, *TabX, [&] { lette = cursore.prossime(kRigheStretto); }))
            return false;
        if (lette.empty())
            break;
        for (const RigaElenco& riga : lette) {
            righe.append();
            for (size_t c = 0; c < colonne; ++c)
                righe.setAsString(m_descrizione.colonne[c].colonna, testoValore(riga[c]));
            righe.post();
        }
    }
    righe.first();
    return true;
}

MemTable FinestraArchivio::righeMostrate() const
{
    MemTable righe;
    if (!leggiMostrate(righe))
        righe.clearRows(); // none, as when the search finds nothing
    return righe;
}

} // namespace velkora::kit
