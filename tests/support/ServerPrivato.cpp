#include "support/ServerPrivato.h"

#include "TestPaths.h"

#include <QDir>
#include <QProcess>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velkora::test {

namespace {

// A port nobody listens on now: the one the system gives a socket bound to port 0.
int portaLibera()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in indirizzo{};
    indirizzo.sin_family = AF_INET;
    indirizzo.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    indirizzo.sin_port = 0;
    socklen_t lunghezza = sizeof(indirizzo);
    int porta = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&indirizzo), sizeof(indirizzo)) == 0
        && getsockname(s, reinterpret_cast<sockaddr*>(&indirizzo), &lunghezza) == 0)
        porta = ntohs(indirizzo.sin_port);
    close(s);
    return porta;
}

} // namespace

ServerPrivato::ServerPrivato(int porta, const QStringList& ambiente)
    : m_porta(porta ? porta : portaLibera())
    , m_ambiente(ambiente)
{
    QString uscita;
    if (m_porta == 0)
        m_errore = QStringLiteral("no free port");
    else if (!esegui(QStringLiteral("start"), &uscita))
        m_errore = QStringLiteral("scripts/fbserver.sh start: ") + uscita;
}

ServerPrivato::~ServerPrivato()
{
    if (m_porta)
        esegui(QStringLiteral("stop"));
}

bool ServerPrivato::esegui(const QString& comando, QString* uscita)
{
    QProcess p;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("VELKORA_FBSERVER_PORT"), QString::number(m_porta));
    ambiente.insert(QStringLiteral("VELKORA_FBSERVER_DIR"),
                    QStringLiteral("/tmp/velkora-fbserver-prova-%1").arg(m_porta));
    for (const QString& voce : m_ambiente) {
        const qsizetype uguale = voce.indexOf(QLatin1Char('='));
        ambiente.insert(voce.left(uguale), voce.mid(uguale + 1));
    }
    p.setProcessEnvironment(ambiente);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"),
            {QDir(QString::fromUtf8(kSourceDir)).filePath(QStringLiteral("scripts/fbserver.sh")), comando});
    const bool finito = p.waitForFinished(120000);
    if (!finito) {
        p.kill();
        p.waitForFinished(5000);
    }
    if (uscita)
        *uscita = QString::fromLocal8Bit(p.readAll());
    return finito && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace velkora::test
