#pragma once

#include <QString>
#include <QStringList>

namespace velkora::test {

// A Firebird server of a test's own: scripts/fbserver.sh on a port and in a folder of its own,
// so that a test that changes the server's password (the office key) or stops it leaves the
// shared test server alone. Started by the constructor, stopped by the destructor however the
// test ends. Its SYSDBA starts with the suite's default password, like the shared one.
class ServerPrivato
{
public:
    // `porta` 0 takes a free port of the machine. `ambiente`: further "NAME=value" settings of
    // scripts/fbserver.sh (a weaker WireCrypt, say).
    explicit ServerPrivato(int porta = 0, const QStringList& ambiente = {});
    ~ServerPrivato();
    ServerPrivato(const ServerPrivato&) = delete;
    ServerPrivato& operator=(const ServerPrivato&) = delete;

    // Why it did not start; empty when it runs.
    const QString& errore() const { return m_errore; }
    // "start", "stop" or "status" of the script for this instance; true when it succeeded.
    bool esegui(const QString& comando, QString* uscita = nullptr);
    // "localhost/PORT", as dati.ini and the database names write it.
    QString indirizzo() const { return QStringLiteral("localhost/%1").arg(m_porta); }
    int porta() const { return m_porta; }

private:
    int m_porta;
    QStringList m_ambiente;
    QString m_errore;
};

} // namespace velkora::test
