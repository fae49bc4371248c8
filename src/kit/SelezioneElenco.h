#pragma once

// The statements an archive window's list is read with, a page at a time: the rows in the list's
// order (the description's order, then the key, so that equal names keep one order), each page
// found from the row it follows or precedes (keyset paging: the engine walks the order's index
// from there instead of counting rows from the start), the last page by the reversed order, and
// the search's words as conditions on the listed columns. Nothing here paints: a test calls it
// on a database without a window.

#include <velkora/kit/FinestraArchivio.h>

#include <QStringList>
#include <QVariant>

#include <array>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace velkora::db {
class Database;
class DbError;
class Query;
class Transaction;
} // namespace velkora::db

namespace velkora::kit {

// One row of the list: the values of the selection's columns, the key first.
using RigaElenco = std::vector<QVariant>;

// The words of a typed search: the runs of letters and digits, in the order typed. Each must be
// found, in any column and in any order; case and accents are left to the comparison in the
// database, which ignores both ("forli" finds "Forlì", "CAFFE" finds "Caffè").
QStringList paroleRicerca(const QString& testo);

struct RichiestaPagina
{
    enum class Verso
    {
        Inizio, // the first rows
        Dopo,   // the rows after `ancora`
        Prima,  // the rows before `ancora`
        Fine,   // the last rows
        Intorno // `ancora` (or the row after it, when it is gone) with rows before and after
    };
    Verso verso = Verso::Inizio;
    QStringList parole;
    // A row of the list (at least the order's values and the key) for Dopo, Prima and Intorno.
    RigaElenco ancora;
    int righe = 100;
    // Which request of the window this is: an answer to an earlier one is dropped.
    quint64 generazione = 0;
};

struct PaginaElenco
{
    RichiestaPagina richiesta;
    std::vector<RigaElenco> righe; // in the list's order
    bool inizio = false; // no row of the list comes before these
    bool fine = false;   // no row comes after them
    // For Intorno: how many rows come before the anchor's place.
    int primaDellAncora = 0;
};

// The statements of one reader of a list, kept between its reads: the engine prepares a text once
// and runs it again with new values (a round trip less a page on a distant server).
class CursoriElenco
{
public:
    enum class Ruolo
    {
        Avanti,
        Indietro,
        Nulli,
        Conteggio
    };
    CursoriElenco();
    ~CursoriElenco();
    db::Query& cursore(Ruolo ruolo, db::Database& database, db::Transaction* transazione);

private:
    std::array<std::unique_ptr<db::Query>, 4> m_query;
    std::array<db::Transaction*, 4> m_transazioni{}; // as given (null: the database's default)
};

class SelezioneElenco
{
public:
    explicit SelezioneElenco(const DescrizioneArchivio& descrizione);

    // A statement: its text lines and the values bound to its parameters.
    struct Istruzione
    {
        QStringList righe;
        std::vector<std::pair<QString, QVariant>> parametri;
    };

    // The columns a row holds: the description's, then any order column not among them.
    int numeroColonne() const { return static_cast<int>(m_colonne.size()); }
    // Where the key sits in a row (the first column).
    static constexpr int kChiave = 0;

    // The statement of up to `quante` rows strictly after (`indietro` false) or strictly before
    // the anchor (or from the start or the end without one), with the search's conditions.
    // Before the anchor the rows come in reversed order. With `inclusa` the anchor itself counts.
    Istruzione pagina(const QStringList& parole, const RigaElenco* ancora, bool indietro,
                      int quante, bool inclusa = false) const;
    // Every row the search finds, in the list's order (what a print or an export takes).
    Istruzione tutte(const QStringList& parole) const;
    // The number of rows the search finds.
    Istruzione conteggio(const QStringList& parole) const;
    // The row with the key, for the row a window shows after it was read again.
    Istruzione riga(qint64 chiave) const;

    // Reads the page the request asks for, in the transaction, with the reader's statements
    // when it keeps them. DbError from the engine.
    PaginaElenco leggi(db::Database& database, db::Transaction* transazione,
                       const RichiestaPagina& richiesta, CursoriElenco* cursori = nullptr) const;
    qint64 conta(db::Database& database, db::Transaction* transazione, const QStringList& parole,
                 CursoriElenco* cursori = nullptr) const;

    // After a statement of this selection failed: true when the engine lacks the character set
    // or collation the search compares with (a server installed without its international
    // module), and the search then compares another way, slower and as exact; the caller builds
    // its statement again and runs it once more.
    bool adatta(const db::DbError& errore) const;

private:
    QString condizioniRicerca(const QStringList& parole,
                              std::vector<std::pair<QString, QVariant>>& parametri) const;
    QString dopo(const RigaElenco& ancora, size_t i, bool indietro, bool inclusa,
                 std::vector<std::pair<QString, QVariant>>& parametri) const;
    std::vector<RigaElenco> esegui(db::Database& database, db::Transaction* transazione,
                                   const Istruzione& istruzione, CursoriElenco* cursori = nullptr,
                                   CursoriElenco::Ruolo ruolo = CursoriElenco::Ruolo::Avanti) const;
    QString ordine(bool indietro) const;

    // A read run again the other way when the engine lacks the search's collation.
    template <typename Lettura> auto riprova(Lettura lettura) const;
    friend class CursoreRicerca;
    PaginaElenco leggiPagina(db::Database& database, db::Transaction* transazione,
                             const RichiestaPagina& richiesta, CursoriElenco* cursori) const;

    const DescrizioneArchivio& m_descrizione;
    // The search compares each word with a pattern of its letters with and without accents in
    // both cases, not in the collation (read by the window's and the search's threads).
    mutable std::atomic<bool> m_senzaCollazione{false};
    QStringList m_colonne;             // selected, key first
    std::vector<int> m_ordine;         // positions in a row of the order's columns, key last
    std::vector<int> m_lunghezze;      // text length of each listed column as the search sees it
    int m_elencate = 0;                // the description's columns (the search looks at these)
};

// Every row a search finds, in the list's order (SelezioneElenco::tutte), read a stretch at a
// time through one cursor in the transaction given: what a print or an export walks, with the
// memory of one stretch whatever the number of rows.
class CursoreRicerca
{
public:
    // Nothing runs until the first stretch is asked for. The selection, the database and the
    // transaction must outlive the cursor.
    CursoreRicerca(const SelezioneElenco& selezione, db::Database& database,
                   db::Transaction* transazione, QStringList parole);
    ~CursoreRicerca();
    CursoreRicerca(const CursoreRicerca&) = delete;
    CursoreRicerca& operator=(const CursoreRicerca&) = delete;

    // The next rows, at most `quante`; none once every row was read. The first call runs the
    // statement. DbError from the engine; DbLogicError when the transaction ended under the
    // cursor or a searched word holds a character the archive cannot.
    std::vector<RigaElenco> prossime(int quante);

private:
    const SelezioneElenco& m_selezione;
    db::Database& m_database;
    db::Transaction* m_transazione;
    QStringList m_parole;
    std::unique_ptr<db::Query> m_query;
};

} // namespace velkora::kit
