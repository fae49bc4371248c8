#pragma once

#include "db/Query.h"
#include "db/Transaction.h"
#include "sessions/SessionLog.h"
#include "sessions/SessioniLavoro.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace velkora {

namespace db {
class Database;
}

namespace platform {
class MessageService;
}

// The work session of the user logged in at the main window, with what it runs on: the
// transaction and the statements of the start program's own windows on the user database, the
// session's code, whether a user works (logged in and not yet gone), and which columns the call
// log has. The statements of the session and of the call log (SessioniLavoro) run on this state,
// so it is kept from call to call here and nowhere else.
class SessioneUtente
{
public:
    // The boxes go through messages, over finestra (which may be null).
    explicit SessioneUtente(platform::MessageService& messages, QWidget* finestra = nullptr);
    ~SessioneUtente();
    SessioneUtente(const SessioneUtente&) = delete;
    SessioneUtente& operator=(const SessioneUtente&) = delete;

    // Puts the transaction (concurrency, no wait; whatever ran before on it is rolled back) and
    // the statements on the user database. Until sondaLog says otherwise the call log is taken
    // to have the window columns.
    void collega(db::Database& database);
    // Takes the statements and the transaction off the database, rolling back without throwing
    // also when the connection is gone. Done before the database goes.
    void scollega();
    // Reads which columns the call log has: the window handles are recorded only when it has
    // both window columns, the menu item only when it has the item's columns. Failures go to the
    // caller.
    void sondaLog();

    // The session statements on QueryAux for the current session code and log layout.
    SessioniLavoro sessioni();
    // Draws a session code and writes the session's row for the user; the code becomes the
    // current one (see SessioniLavoro::apri).
    qint32 apri(qint32 numUser);
    // The same with a code drawn before (read with the user's row at login).
    qint32 apri(qint32 numUser, qint32 codiceEstratto);
    // True when the current session's row is there and not closed.
    bool verifica(bool mostraMessaggi);
    // Writes the closing of the current session into its row.
    void chiudi();
    // Draws the window id of a called function and writes its call-log row.
    qint32 registraChiamata(const QString& funzione,
                            const std::optional<VoceChiamata>& voce = std::nullopt);
    // Writes the call-log row of a function under a window id drawn before.
    void scriviChiamata(const QString& funzione, qint32 idFinestra);

    // True when no window logged in the call log for the current session is still open; esiste
    // tells whether a recorded handle names an open window. Database errors go to the caller.
    bool finestreTutteChiuse(const std::function<bool(qint32)>& esiste);
    // The user leaves: while one works (SessioneAperta), the windows logged for his session are
    // checked first, when the call log records them and unless senzaVerifica (the program is
    // ended from outside); a database that does not answer is shown and does not keep him. One
    // still open refuses with a warning, and the result is false. Otherwise his session is
    // closed, then salvaPosizione stores the window's place, each failure shown and passed over
    // (a database gone must not keep the user from leaving), and he no longer works, so a second
    // call writes nothing. True when the window may close.
    bool chiudiLavoro(const std::function<bool(qint32)>& esiste, bool senzaVerifica,
                      const std::function<void()>& salvaPosizione);
    // The user leaves for another one (F8): his session stays open, and closing the window no
    // longer closes it nor stores the window's place.
    void lascia() { SessioneAperta = false; }

    platform::MessageService& messages() const { return *m_messages; }

    // The transaction and statements of the start program's own windows.
    db::Transaction TransazioneAux;
    db::Query QueryAux;
    db::Query QueryAux2;
    // The statements of every click and of the call log, kept prepared on TransazioneAux.
    db::Query letturaVoce;
    db::Query registroChiamate;
    // The current session's code.
    qint32 CodiceSessione = 0;
    // A user works at the window: set by the login, cleared when he leaves (F8, closing).
    bool SessioneAperta = false;
    // The call log records the window of each call (HANDLEFINESTRA and IDFINESTRA).
    bool LogFinestre = false;
    // The call log records the menu item of each call (PROGRAMMA and MENU), which the recent
    // items of the menu search are read from.
    bool logVoci = false;

private:
    platform::MessageService* m_messages;
    QWidget* m_finestra;
};

} // namespace velkora
