#include "sessions/SessioneUtente.h"

#include "db/Database.h"
#include "db/TransactionGuard.h"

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

} // namespace velkora
