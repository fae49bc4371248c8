#include "LettoreElenco.h"

#include <velkora/db/Database.h>
#include <velkora/db/DbError.h>
#include <velkora/db/Transaction.h>

#include <sys/resource.h>
#include <unistd.h>

namespace velkora::kit {

namespace {

// The engine's code of a statement stopped by the cancel call.
constexpr long kOperazioneAnnullata = 335544794L;

} // namespace

// The thread's attachment and the transaction its reads run in: read-only and read-committed,
// so that each search sees what every workstation has saved and holds nothing up.
struct LettoreElenco::Connessione
{
    db::Database database;
    db::Transaction transazione;
    CursoriElenco cursori;
};

LettoreElenco::LettoreElenco(const SelezioneElenco& selezione, const QString& nomeDatabase,
                             const QStringList& parametri, bool diSfondo, QObject* parent)
    : QObject(parent)
    , m_selezione(selezione)
    , m_nomeDatabase(nomeDatabase)
    , m_parametri(parametri)
    , m_diSfondo(diSfondo)
    , m_connessione(std::make_unique<Connessione>())
{
    m_thread = std::thread([this] { ciclo(); });
}

LettoreElenco::~LettoreElenco()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_fine = true;
        m_coda.clear();
        if (m_inCorso && m_attaccato)
            m_connessione->database.cancelOperation();
    }
    m_sveglia.notify_all();
    m_thread.join();
}

bool LettoreElenco::superato(const Lavoro& lavoro) const
{
    return m_fine || lavoro.ricerca < (lavoro.totale() ? m_ultimoTotale : m_ultimaRicerca);
}

void LettoreElenco::nuovaRicerca(quint64 ricerca, bool totale)
{
    quint64& ultima = totale ? m_ultimoTotale : m_ultimaRicerca;
    if (ricerca <= ultima)
        return;
    ultima = ricerca;
    std::erase_if(m_coda, [this](const Lavoro& l) { return superato(l); });
    if (m_inCorso && superato(*m_inCorso) && m_attaccato)
        m_connessione->database.cancelOperation();
}

void LettoreElenco::chiediPagina(quint64 ricerca, const RichiestaPagina& richiesta)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        nuovaRicerca(ricerca, false);
        if (ricerca < m_ultimaRicerca)
            return;
        // A page goes before the counts waiting: it is what the user looks at.
        auto posto = std::find_if(m_coda.begin(), m_coda.end(),
                                  [](const Lavoro& l) { return !l.pagina; });
        m_coda.insert(posto, Lavoro{ricerca, richiesta, {}});
    }
    m_sveglia.notify_all();
}

void LettoreElenco::chiediConteggio(quint64 ricerca, const QStringList& parole)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const bool totale = parole.isEmpty();
        nuovaRicerca(ricerca, totale);
        if (ricerca < (totale ? m_ultimoTotale : m_ultimaRicerca))
            return;
        m_coda.push_back(Lavoro{ricerca, std::nullopt, parole});
    }
    m_sveglia.notify_all();
}

void LettoreElenco::annullaTutto(quint64 ricerca)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    nuovaRicerca(ricerca, false);
}

void LettoreElenco::collega()
{
    Connessione& c = *m_connessione;
    c.database.setDatabaseName(m_nomeDatabase);
    c.database.params() = m_parametri;
    c.database.setShared(false);
    c.database.attach();
    c.transazione.setDatabase(&c.database);
    c.transazione.params() = {QStringLiteral("isc_tpb_read"),
                              QStringLiteral("isc_tpb_read_committed"),
                              QStringLiteral("isc_tpb_rec_version"),
                              QStringLiteral("isc_tpb_nowait")};
    // Only a made attachment is cancelled from the window's thread.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_attaccato = true;
}

void LettoreElenco::ciclo()
{
    // On Linux the priority of one thread (the engine runs embedded in it, too).
    if (m_diSfondo)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    // Attached at once, so that the first search does not wait for it; a failure is told when
    // a search needs the attachment and it fails again.
    try {
        collega();
    } catch (const std::exception&) {
    }
    for (;;) {
        Lavoro lavoro;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_inCorso.reset();
            m_sveglia.wait(lock, [this] { return m_fine || !m_coda.empty(); });
            if (m_fine)
                break;
            lavoro = std::move(m_coda.front());
            m_coda.pop_front();
            m_inCorso = lavoro;
        }
        // A cancel meant for the statement before may still reach this one: it runs again,
        // unless a newer search has come meanwhile.
        for (int volta = 0; volta < 3 && !esegui(lavoro); ++volta) {
        }
    }
    // The attachment ends in the thread that used it; its transaction is rolled back.
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_attaccato = false;
    }
    m_connessione->database.detach();
}

bool LettoreElenco::esegui(const Lavoro& lavoro)
{
    Connessione& c = *m_connessione;
    auto superato = [this, &lavoro] {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return this->superato(lavoro);
    };
    try {
        if (!c.database.attached())
            collega();
        if (lavoro.pagina) {
            PaginaElenco pagina = m_selezione.leggi(c.database, &c.transazione, *lavoro.pagina, &c.cursori);
            if (superato())
                return true;
            QMetaObject::invokeMethod(
                this, [this, pagina = std::move(pagina)] { emit paginaLetta(pagina); },
                Qt::QueuedConnection);
        } else {
            const qint64 righe = m_selezione.conta(c.database, &c.transazione, lavoro.parole, &c.cursori);
            if (superato())
                return true;
            QMetaObject::invokeMethod(
                this,
                [this, ricerca = lavoro.ricerca, parole = lavoro.parole, righe] {
                    emit conteggioLetto(ricerca, parole, righe);
                },
                Qt::QueuedConnection);
        }
        return true;
    } catch (const db::DbError& e) {
        // A statement stopped because a newer search came is no failure; any other is told,
        // unless its search is already old.
        if (c.transazione.active()) {
            try {
                c.transazione.rollback();
            } catch (const db::DbError&) {
            }
        }
        if (superato())
            return true;
        if (e.hasCode(kOperazioneAnnullata))
            return false;
        const quint64 ricerca = lavoro.ricerca;
        const QString testo = e.message();
        QMetaObject::invokeMethod(
            this, [this, ricerca, testo] { emit errore(ricerca, testo); }, Qt::QueuedConnection);
        return true;
    } catch (const db::DbLogicError&) {
        // A word the archive cannot hold (a character outside its set) is in no row.
        if (superato())
            return true;
        if (lavoro.pagina) {
            PaginaElenco vuota;
            vuota.richiesta = *lavoro.pagina;
            vuota.inizio = vuota.fine = true;
            QMetaObject::invokeMethod(
                this, [this, vuota] { emit paginaLetta(vuota); }, Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(
                this,
                [this, ricerca = lavoro.ricerca, parole = lavoro.parole] {
                    emit conteggioLetto(ricerca, parole, 0);
                },
                Qt::QueuedConnection);
        }
        return true;
    }
}

} // namespace velkora::kit
