#include "sessions/Accesso.h"

#include "db/DbError.h"
#include "db/Transaction.h"

#include <QtGlobal>

#include <stdexcept>

namespace velkora {

const LetturaAccesso& Accesso::apri(db::Database& database, db::Transaction& transazione,
                                    const QString& nome, bool idFinestraAgenda)
{
    m_lettura = leggiAccessoInUnPasso(database, transazione, nome, idFinestraAgenda);
    m_parametriLetti = true;
    return *m_lettura;
}

const LetturaAccesso& Accesso::lettura() const
{
    if (!m_lettura)
        throw std::logic_error("Accesso: the user was not read");
    return *m_lettura;
}

Accesso::Configurazione Accesso::configurazione(bool mantieniStdMin) const
{
    const LetturaAccesso& letto = lettura();
    Configurazione c;
    c.mantieniStdMin = mantieniStdMin || letto.mantieniStdMin == QLatin1String("1");
    const QString inizio =
        QStringLiteral("E' stato trovato un errore nella configurazione dell'utente ");
    if (letto.profiloSicurezza.isEmpty() && !c.mantieniStdMin) {
        c.errore = inizio + letto.nomeUser + QStringLiteral(": manca il profilo sicurezza");
        return c;
    }
    if (letto.progetto.isEmpty()) {
        c.errore = inizio + letto.nomeUser + QStringLiteral(": manca il progetto");
        return c;
    }
    c.progetto = letto.progetto.toInt();
    c.profilo = letto.profiloSicurezza.toInt();
    return c;
}

QString Accesso::parametro(const QString& nome) const
{
    const auto& letti = lettura().parametri;
    const auto trovato = letti.find(senzaSpaziFinali(nome));
    return trovato == letti.end() ? QString() : trovato->second;
}

std::function<QString(const QString&)> Accesso::parametri() const
{
    if (!m_parametriLetti)
        return nullptr;
    return [this](const QString& nome) { return parametro(nome); };
}

Accesso::Agenda Accesso::agenda(bool logFinestre)
{
    Agenda a;
    a.libreria = parametro(QStringLiteral("DllAperturaAgenda"));
    a.funzione = parametro(QStringLiteral("FunzioneAperturaAgenda"));
    if (a.libreria.isEmpty())
        a.libreria = QStringLiteral("Rubrivo.dll");
    if (a.funzione.isEmpty())
        a.funzione = logFinestre ? QStringLiteral("ShowContattAgendaFormX")
                                 : QStringLiteral("ShowContattAgendaFormD");
    a.idFinestra = lettura().idFinestraAgenda;
    a.apri = parametro(QStringLiteral("AperturaAgenda")) == QLatin1String("SI");
    // The last step of the login: later reads of parameters (a change of company) read them
    // anew.
    m_parametriLetti = false;
    return a;
}

void Accesso::termina()
{
    m_parametriLetti = false;
    m_lettura.reset();
}

void Accesso::concludiLetture(db::Transaction& transazione)
{
    if (!transazione.active() || transazione.wrote())
        return;
    try {
        transazione.commit();
    } catch (const db::DbError& e) {
        qWarning("Fine delle letture dell'accesso non riuscita: %s", qUtf8Printable(e.message()));
    }
}

} // namespace velkora
