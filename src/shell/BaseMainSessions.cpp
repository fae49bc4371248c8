// Work sessions and the call log of the main window: delegates to its session.

#include "data/TabX.h"
#include "sessions/SessioniLavoro.h"
#include "shell/BaseMain.h"

namespace velkora {

SessioniLavoro TBaseMainForm::sessioni()
{
    return m_sessione.sessioni();
}

void TBaseMainForm::ApriSessione()
{
    m_sessione.apri(tabX()->NumUser);
}

bool TBaseMainForm::VerificaStatoSessione(bool mostraMessaggi)
{
    return m_sessione.verifica(mostraMessaggi);
}

void TBaseMainForm::ChiudiSessione()
{
    m_sessione.chiudi();
}

qint32 TBaseMainForm::AggiornaNorviLogFunz(const QString& funzione)
{
    return m_sessione.registraChiamata(funzione);
}

} // namespace velkora
