#pragma once

// The reader of a list's searches: a thread of its own with its own attachment to the archive, so
// that a search the engine takes long over (a word found in few rows of a long table) never
// holds up the window. Requests come from the window's thread and are answered there, through
// its event loop. The latest search wins: a request for a newer search stops the statement of
// an older one through the engine's cancel call, and requests of older searches still waiting
// are dropped. Closing the reader stops what runs and ends the attachment.

#include "SelezioneElenco.h"

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace velkora::kit {

class LettoreElenco : public QObject
{
    Q_OBJECT

public:
    // Attaches to the database with the name and connection parameters given (those of the
    // window's own connection), in its thread, at once.
    // A reader `diSfondo` (counts, say) runs at a lower priority than the window's thread and
    // the reader of the rows shown, so that on a busy machine they come first.
    LettoreElenco(const SelezioneElenco& selezione, const QString& nomeDatabase,
                  const QStringList& parametri, bool diSfondo = false, QObject* parent = nullptr);
    // Stops the statement running, if any, and waits for the thread (the statement ends at once).
    ~LettoreElenco() override;

    // `ricerca` numbers the search (the words and the reading of the list they apply to): a
    // request with a higher number stops and drops the work of every lower one, but for the
    // count of the whole table (no words), which only a newer such count replaces.
    void chiediPagina(quint64 ricerca, const RichiestaPagina& richiesta);
    void chiediConteggio(quint64 ricerca, const QStringList& parole);
    // Stops and drops everything asked so far.
    void annullaTutto(quint64 ricerca);

signals:
    void paginaLetta(const velkora::kit::PaginaElenco& pagina);
    void conteggioLetto(quint64 ricerca, const QStringList& parole, qint64 righe);
    // The reading failed (the attach, or a statement for another reason than being stopped).
    void errore(quint64 ricerca, const QString& dettaglio);

private:
    struct Lavoro
    {
        quint64 ricerca = 0;
        std::optional<RichiestaPagina> pagina;
        QStringList parole; // of a count
        // The count of the whole table, which does not depend on the search: only a newer such
        // count replaces it.
        bool totale() const { return !pagina && parole.isEmpty(); }
    };
    void ciclo();
    void collega();
    // With the lock held: the work a newer request has made useless; a newer request of the
    // kind (a count of the whole table, or anything else).
    bool superato(const Lavoro& lavoro) const;
    void nuovaRicerca(quint64 ricerca, bool totale);
    // False when the statement was stopped although its search is still the latest.
    bool esegui(const Lavoro& lavoro);

    const SelezioneElenco& m_selezione;
    QString m_nomeDatabase;
    QStringList m_parametri;
    bool m_diSfondo = false;

    std::mutex m_mutex;
    std::condition_variable m_sveglia;
    std::deque<Lavoro> m_coda;
    quint64 m_ultimaRicerca = 0;
    quint64 m_ultimoTotale = 0;
    std::optional<Lavoro> m_inCorso; // the work running now
    bool m_fine = false;
    bool m_attaccato = false; // the thread's attachment is made
    struct Connessione;
    std::unique_ptr<Connessione> m_connessione; // used by the thread only, but cancel
    std::thread m_thread;
};

} // namespace velkora::kit

Q_DECLARE_METATYPE(velkora::kit::PaginaElenco)
