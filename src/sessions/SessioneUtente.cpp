#include "sessions/SessioneUtente.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/TransactionGuard.h"
#include "platform/MessageService.h"
#include "sessions/FinestreAperte.h"

namespace velkora {

SessioneUtente::SessioneUtente(platform::MessageService& messages, QWidget* finestra)
    : m_messages(&messages), m_finestra(finestra)
{
}

SessioneUtente::~SessioneUtente()
{
    scollega();
}

void SessioneUtente::collega(db::Database& database)
{
    LogFinestre = true;
    TransazioneAux.setDatabase(&database);
    db::TransactionGuard(TransazioneAux).rollback();
    TransazioneAux.params() = QStringList{QStringLiteral("isc_tpb_concurrency"),
                                          QStringLiteral("isc_tpb_nowait")};
    QueryAux.setDatabase(&database);
    QueryAux.setTransaction(&TransazioneAux);
    QueryAux2.setDatabase(&database);
    QueryAux2.setTransaction(&TransazioneAux);
}

void SessioneUtente::scollega()
{
    QueryAux.setDatabase(nullptr);
    QueryAux2.setDatabase(nullptr);
    letturaVoce.setDatabase(nullptr);
    registroChiamate.setDatabase(nullptr);
    db::TransactionGuard(TransazioneAux).rollback();
    TransazioneAux.setDatabase(nullptr);
}

void SessioneUtente::sondaLog()
{
    const ColonneLog colonne = colonneDelLog(QueryAux);
    if (!colonne.finestre)
        LogFinestre = false;
    logVoci = colonne.voci;
}

SessioniLavoro SessioneUtente::sessioni()
{
    return SessioniLavoro({QueryAux, *m_messages, m_finestra, CodiceSessione, LogFinestre,
                           &registroChiamate, logVoci});
}

qint32 SessioneUtente::apri(qint32 numUser)
{
    CodiceSessione = sessioni().apri(numUser);
    return CodiceSessione;
}

qint32 SessioneUtente::apri(qint32 numUser, qint32 codiceEstratto)
{
    CodiceSessione = sessioni().apri(numUser, codiceEstratto);
    return CodiceSessione;
}

bool SessioneUtente::verifica(bool mostraMessaggi)
{
    return sessioni().verifica(mostraMessaggi);
}

void SessioneUtente::chiudi()
{
    sessioni().chiudi();
}

qint32 SessioneUtente::registraChiamata(const QString& funzione,
                                        const std::optional<VoceChiamata>& voce)
{
    return sessioni().registraChiamata(funzione, voce);
}

void SessioneUtente::scriviChiamata(const QString& funzione, qint32 idFinestra)
{
    sessioni().scriviChiamata(funzione, idFinestra);
}

bool SessioneUtente::finestreTutteChiuse(const std::function<bool(qint32)>& esiste)
{
    return verificaFinestreAperte(QueryAux, CodiceSessione, esiste);
}

bool SessioneUtente::chiudiLavoro(const std::function<bool(qint32)>& esiste, bool senzaVerifica,
                                  const std::function<void()>& salvaPosizione)
{
    if (!SessioneAperta)
        return true;
    bool aperte = false;
    if (LogFinestre && !senzaVerifica) {
        try {
            aperte = !finestreTutteChiuse(esiste);
        } catch (const db::DbError& e) {
            // Without an answer from the database the windows cannot be checked; the user learns
            // why and may still leave.
            m_messages->error(
                QStringLiteral("Impossibile verificare le finestre aperte: il database non risponde"),
                e.message(), m_finestra);
        }
    }
    if (aperte) {
        m_messages->warning(QStringLiteral("Chiudere prima tutte le finestre aperte"), m_finestra);
        return false;
    }
    try {
        chiudi();
    } catch (const db::DbError& e) {
        m_messages->error(QStringLiteral("Errore interno: impossibile chiudere la sessione utente"),
                          e.message(), m_finestra);
    }
    try {
        salvaPosizione();
    } catch (const db::DbError& e) {
        m_messages->error(
            QStringLiteral("Errore interno: impossibile salvare la posizione della finestra"),
            e.message(), m_finestra);
    }
    SessioneAperta = false;
    return true;
}

} // namespace velkora
