#pragma once

#include "sessions/AccessoUtente.h"

#include <QString>

#include <functional>
#include <optional>

namespace velkora {

namespace db {
class Database;
class Transaction;
} // namespace db

// What one login reads and decides between the password and the working state: the user's row,
// his session code, the agenda's window id and the parameters of his company, read in one
// statement when the user is opened and kept until the login ends, and the answers the login's
// later steps take from them (the configuration of the user, the agenda's call). Between
// logins it holds nothing.
class Accesso
{
public:
    // What the user's row says of his configuration. errore is the text of the box when the
    // login cannot go on (a missing profile or project), empty otherwise.
    struct Configurazione
    {
        qint32 progetto = 0;
        qint32 profilo = 0;
        bool mantieniStdMin = false;
        QString errore;
    };
    // The call that opens the agenda after the login, and whether it is made.
    struct Agenda
    {
        QString libreria;
        QString funzione;
        qint32 idFinestra = 0;
        bool apri = false;
    };

    // Reads the user, his company's parameters and a session code (leggiAccessoInUnPasso); the
    // parameters are answered from this read from now on. Database errors go to the caller.
    const LetturaAccesso& apri(db::Database& database, db::Transaction& transazione,
                               const QString& nome, bool idFinestraAgenda);
    // The read of the login under way; throws std::logic_error before apri.
    const LetturaAccesso& lettura() const;

    // The user's profile and project. mantieniStdMin is the window's flag so far: a row with
    // MANTIENISTDMIN "1" sets it, none clears it; with it set a missing profile is allowed.
    Configurazione configurazione(bool mantieniStdMin) const;

    // A parameter of the user's company as the login read it (names compared without trailing
    // blanks, a missing one empty). Empty function once the parameters are no longer answered
    // from the read (before apri, after agenda): the caller reads them from the database then.
    std::function<QString(const QString&)> parametri() const;

    // The agenda's call: the library and function the parameters name, else the agenda module
    // and the function for the call log's layout (with window ids or without); opened when
    // AperturaAgenda is "SI". From now on parameters are no longer answered from the read.
    Agenda agenda(bool logFinestre);

    // The login is over, however it ended: the read is forgotten.
    void termina();

    // Ends the data form's transaction after the login's reads when it has only read: left open
    // it would stay open all day and keep the engine from cleaning up old record versions.
    // Anything written there was committed by its own operation; a failure is only logged (the
    // next statement finds out about the connection itself).
    static void concludiLetture(db::Transaction& transazione);

private:
    QString parametro(const QString& nome) const;

    std::optional<LetturaAccesso> m_lettura;
    bool m_parametriLetti = false;
};

} // namespace velkora
