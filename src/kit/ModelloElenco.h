#pragma once

// The rows of an archive window's grid: only the pages near what the grid shows, read in the
// list's order (SelezioneElenco), whatever the table's size. More pages come as the grid scrolls
// towards either end, the last page at once on request (Ctrl+End), and the pages far from the
// view are dropped, so the memory a list takes does not grow with the table.
//
// Without a search the pages are read in the window's own transaction, on its thread: each is a
// short walk of the order's index, and that transaction sees the rows the window changed and has
// not saved yet. A search is read by a LettoreElenco, on its own thread and attachment, so that
// a search the engine takes long over never holds the window up; a newer search stops an older
// one. The numbers of rows (in all and found) are counted by another, so that a count never holds
// up the next search's rows: they are exact at once when the rows fit in a page, and follow
// otherwise (meanwhile the window says what is known, as an estimate).

#include "SelezioneElenco.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace velkora::db {
class Database;
class QueryDataSet;
} // namespace velkora::db

namespace velkora::kit {

class LettoreElenco;

class ModelloElenco : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The rows a page holds, and the most the model keeps (the grid's screenful is far less).
    static constexpr int kPagina = 100;
    static constexpr int kMassimo = 1000;
    // How long the typing must pause before the rows found are counted, in milliseconds.
    static constexpr int kPausaConteggio = 300;

    // `archivio` is the window's connection; its default transaction reads the pages without a
    // search. Both must outlive the model.
    ModelloElenco(const DescrizioneArchivio& descrizione, db::Database& archivio,
                  QObject* parent = nullptr);
    ~ModelloElenco() override;

    const SelezioneElenco& selezione() const { return m_selezione; }
    // The row being edited shows the dataset's values while it is edited.
    void impostaDataSet(const db::QueryDataSet* dataSet) { m_dataSet = dataSet; }

    // Reads the first page, without a search. DbError when the read fails.
    void apri();
    // The search of the typed text: its words (paroleRicerca). An empty text shows the whole
    // list again at once; otherwise the rows found come when read (inAttesa() meanwhile).
    void cerca(const QString& testo);
    const QStringList& parole() const { return m_parole; }
    // The list read again around the row (or where it was, when it is gone): after a save, a
    // refresh, a deletion. The row's values give its place in the order.
    void ricarica(const RigaElenco& ancora);
    // The list read again from its start.
    void ricaricaDacapo();
    // More rows after the last held / before the first; the last and the first page.
    void seguito();
    void precedenti();
    void vaiAllaFine();
    void vaiAllInizio();

    bool inizio() const { return m_inizio; }
    bool fine() const { return m_fine; }
    // True while a search's rows are being read.
    bool inAttesa() const { return m_attesa != Attesa::Nessuna; }
    // Rows in all, and rows the search finds: -1 while still being counted. The rows in all
    // are those the window's transaction sees: the count of another attachment (which sees only
    // saved rows) plus the new rows not saved yet.
    qint64 totale() const { return m_totale; }
    qint64 trovate() const { return m_parole.isEmpty() ? m_totale : m_trovate; }
    // While the rows in all are counted again: the number counted last, for an estimate; -1
    // when there is none.
    qint64 stimaTotale() const { return m_stima; }

    // A row as read (the selection's columns, the key first); null when out of range.
    const RigaElenco* riga(int r) const;
    qint64 codice(int r) const;
    int rigaDelCodice(qint64 codice) const;
    QString testo(int r, int colonna) const;
    // The values of a row posted into the window's transaction: shown from now on, also in the
    // pages the search thread reads (which does not see them) until dimenticaModifiche().
    void aggiornaRiga(const RigaElenco& valori);
    // A new row posted into the window's transaction and not saved yet: counted in the rows in
    // all, which the count of the saved rows does not see.
    void rigaNuova(qint64 codice) { m_nuove.insert(codice); }
    // The window's transaction has ended (saved or discarded): the rows read show as they are.
    void dimenticaModifiche()
    {
        m_modificate.clear();
        m_nuove.clear();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // Rows were added above those held (positive) or dropped from above (negative): the grid
    // keeps its view on the same rows by moving as many.
    void righeSopraCambiate(int differenza);
    // The whole list was read again (a search, a refresh, an end reached): `rigaScelta` is the
    // row to make current (-1 to leave it to the window).
    void elencoSostituito(int rigaScelta);
    // The counts, or the waiting, changed.
    void statoCambiato();
    // A reading failed; the rows held stay.
    void erroreLettura(const QString& dettaglio);

private:
    enum class Attesa
    {
        Nessuna,
        Sostituzione, // the whole list (a search, a refresh, an end)
        Seguito,
        Precedenti
    };
    struct Scelta
    {
        qint64 codice = 0;   // the row to make current, when present
        bool ultima = false; // or the last row
    };
    void chiedi(RichiestaPagina richiesta, Attesa attesa, Scelta scelta);
    void ricevi(const PaginaElenco& pagina);
    void sostituisci(const PaginaElenco& pagina);
    void aggiungiInFondo(const PaginaElenco& pagina);
    void aggiungiInCima(const PaginaElenco& pagina);
    void applicaModifiche(std::vector<RigaElenco>& righe) const;
    void contaSeServe();
    void contaDopoLaPausa();
    LettoreElenco& lettore();
    LettoreElenco& contatore();
    void erroreLettore(quint64 ricerca, const QString& dettaglio);

    const DescrizioneArchivio& m_descrizione;
    db::Database& m_archivio;
    SelezioneElenco m_selezione;
    const db::QueryDataSet* m_dataSet = nullptr;
    std::unique_ptr<LettoreElenco> m_lettore;
    std::unique_ptr<LettoreElenco> m_contatore;
    // The statements the pages without a search are read with, in the window's transaction.
    CursoriElenco m_cursori;

    std::deque<RigaElenco> m_righe;
    bool m_inizio = true;
    bool m_fine = true;
    QStringList m_parole;
    // The search's number: every new search or reading of the whole list takes the next one.
    quint64 m_ricerca = 0;
    quint64 m_generazione = 0; // of the page request awaited
    Attesa m_attesa = Attesa::Nessuna;
    Scelta m_scelta;
    quint64 m_ricercaTotale = 0; // the reading of the list the whole number belongs to
    quint64 m_totaleChiesto = 0;  // the reading whose whole number was asked
    quint64 m_trovateChieste = 0; // the search whose number found was asked
    qint64 m_totale = -1;
    qint64 m_trovate = -1;
    qint64 m_stima = -1;
    std::unordered_set<qint64> m_nuove;
    std::unordered_map<qint64, RigaElenco> m_modificate;
    QTimer m_pausaConteggio;
};

// What the count under the search says for the model's rows: the exact numbers once counted;
// meanwhile what is known, marked as not exact ("Più di 100 clienti, conteggio in corso...",
// "Circa 2502 articoli, conteggio in corso...").
QString testoConteggioElenco(const NomiRighe& nomi, const ModelloElenco& modello);

// A value of a column as the window shows it: an amount with the decimal comma.
QString testoValore(const QVariant& valore);

} // namespace velkora::kit
