#include "ChiaveServer.h"

#include "AdminCommands.h"
#include "ModuloAdmin.h"
#include "data/SchemaInstaller.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/SqlText.h"
#include "storage/DatiIni.h"
#include "storage/ChiaveUfficio.h"
#include "storage/DatabaseLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>

#include <array>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace velkora::admin {

namespace {

// The account of the suite on the server, whose password the office key is.
const QString kUtente = QString::fromLatin1(kDefaultUser);

QString mostra(const QString& percorso)
{
    return QDir::toNativeSeparators(percorso);
}

// The server a folder's program works through, and its user database as that program reaches it.
struct ServerCartella
{
    QString server;
    QString database;
};

std::optional<ServerCartella> serverDellaCartella(const QString& cartella)
{
    ServerCartella s;
    s.database = nomeDatabaseUtenti(cartella, &s.server);
    if (s.server.isEmpty())
        return std::nullopt;
    return s;
}

enum class Esito
{
    Accettato,
    Rifiutato,   // the server answered and refused the attach
    Altro        // not reachable, or another failure: nothing known about the password
};

struct Prova
{
    Esito esito;
    QString dettaglio;
};

// One attach as the suite's account with the password and, when given, a line of the client's
// configuration for this attachment alone.
Prova prova(const QString& database, const QString& password, const QString& configurazione = {})
{
    db::Database d;
    d.setDatabaseName(database);
    d.params() = QStringList{QStringLiteral("user_name=") + kUtente, QStringLiteral("password=") + password};
    if (!configurazione.isEmpty())
        d.params() << QStringLiteral("config=") + configurazione;
    try {
        d.attach();
        d.detach();
        return {Esito::Accettato, {}};
    } catch (const db::DbError& e) {
        return {e.isAccessRefused() ? Esito::Rifiutato : Esito::Altro, e.message()};
    }
}

// A new key: 160 bits of the system's secure random source, as 40 hexadecimal digits (text
// that every client and configuration passes unchanged).
QString nuovaChiave()
{
    std::array<quint32, 5> parole{};
    QRandomGenerator::system()->fillRange(parole.data(), parole.size());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(parole.data()), sizeof(parole)).toHex());
}

// Sets the password of the suite's account on the server, authenticated with the current one.
// Throws DbError.
void impostaPassword(const QString& database, const QString& attuale, const QString& nuova)
{
    db::Database d;
    d.setDatabaseName(database);
    d.params() = QStringList{QStringLiteral("user_name=") + kUtente, QStringLiteral("password=") + attuale};
    d.attach();
    d.executeImmediate(QStringLiteral("ALTER USER ") + db::quotedIdentifier(kUtente)
                       + QStringLiteral(" PASSWORD ") + db::quoted(nuova)
                       + QStringLiteral(" USING PLUGIN Srp"));
    d.detach();
}

// Writes the key into a new file beside `percorso`, readable and writable by its owner only
// (given to `proprietario` when one is named), and renames it into place: a reader never sees a
// half-written key, and a failure leaves the old file as it was. Throws runtime_error.
class FileChiave
{
public:
    FileChiave(const QString& percorso, const QString& chiave, std::optional<uid_t> proprietario = {})
        : m_percorso(percorso)
    {
        const QString cartella = QFileInfo(percorso).absolutePath();
        if (!QDir().mkpath(cartella))
            throw std::runtime_error(
                QStringLiteral("Impossibile creare la cartella %1").arg(mostra(cartella)).toStdString());
        for (int tentativo = 0; tentativo < 16 && m_temporaneo.isEmpty(); ++tentativo) {
            const QString nome = percorso + QStringLiteral(".nuova-%1")
                                                .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
            QFile file(nome);
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                           QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                continue;
            m_temporaneo = nome;
            const QByteArray testo = chiave.toLatin1() + '\n';
            const bool scritto = file.write(testo) == testo.size() && file.flush();
            file.close();
            if (!scritto || (proprietario && ::chown(QFile::encodeName(nome).constData(), *proprietario,
                                                     static_cast<gid_t>(-1)) != 0)) {
                scarta();
                throw std::runtime_error(
                    QStringLiteral("Impossibile scrivere il file %1").arg(mostra(nome)).toStdString());
            }
        }
        if (m_temporaneo.isEmpty())
            throw std::runtime_error(
                QStringLiteral("Impossibile scrivere un file nella cartella %1").arg(mostra(cartella)).toStdString());
    }
    ~FileChiave() { scarta(); }
    FileChiave(const FileChiave&) = delete;
    FileChiave& operator=(const FileChiave&) = delete;

    // Puts the new file in place of the old (or of nothing).
    void conferma()
    {
        if (std::rename(QFile::encodeName(m_temporaneo).constData(),
                        QFile::encodeName(m_percorso).constData())
            != 0)
            throw std::runtime_error(
                QStringLiteral("Impossibile scrivere il file %1").arg(mostra(m_percorso)).toStdString());
        m_temporaneo.clear();
    }

private:
    void scarta()
    {
        if (!m_temporaneo.isEmpty())
            QFile::remove(m_temporaneo);
        m_temporaneo.clear();
    }

    QString m_percorso;
    QString m_temporaneo;
};

// Says what the server lets in that it should not; true when nothing. `password` is the one
// the folder attaches with.
bool dichiaraPorte(const ServerCartella& s, const QString& password, QTextStream& out, QTextStream& err)
{
    bool chiuse = true;
    const Prova pubblica = prova(s.database, QString::fromLatin1(kDefaultPassword));
    if (pubblica.esito == Esito::Altro) {
        err << "Il server " << s.server << " non risponde o non apre il database utenti: "
            << "accessi non verificati\n" << pubblica.dettaglio << "\n";
        return true;
    }
    if (pubblica.esito == Esito::Accettato) {
        err << "Attenzione: il server " << s.server << " accetta ancora la password pubblica "
               "predefinita: chiunque raggiunga la sua porta legge e modifica tutti gli archivi. "
               "Eseguire \"velkora-admin server\" sulla cartella del programma del server.\n";
        chiuse = false;
    } else {
        out << "Il server " << s.server << " rifiuta la password pubblica predefinita\n";
    }
    const struct
    {
        const char* configurazione;
        const char* cosa;
        const char* rimedio;
    } deboli[] = {
        {"WireCrypt = Disabled", "collegamenti non cifrati", "WireCrypt = Required"},
        {"AuthClient = Legacy_Auth", "l'autenticazione tradizionale (Legacy_Auth)", "AuthServer = Srp"},
    };
    for (const auto& d : deboli) {
        const Prova p = prova(s.database, password, QString::fromLatin1(d.configurazione));
        if (p.esito == Esito::Accettato) {
            err << "Attenzione: il server " << s.server << " accetta " << d.cosa
                << ": nel suo firebird.conf impostare \"" << d.rimedio << "\" e riavviarlo.\n";
            chiuse = false;
        } else {
            out << "Il server " << s.server << " rifiuta " << d.cosa << "\n";
        }
    }
    return chiuse;
}

} // namespace

int assicuraChiaveUfficio(const QString& cartella, bool passwordDaStdin, QTextStream& out,
                          QTextStream& err)
{
    const std::optional<ServerCartella> s = serverDellaCartella(cartella);
    if (!s) {
        err << "Errore: " << mostra(QDir(cartella).filePath(QStringLiteral("user/dati.ini")))
            << " non nomina un server\n" << Qt::flush;
        return ExitFailure;
    }
    const QString percorso = percorsoChiaveUfficio(cartella);
    const std::optional<QString> esistente = leggiChiaveUfficio(cartella);
    const Prova conEsistente = esistente ? prova(s->database, *esistente) : Prova{Esito::Rifiutato, {}};
    if (esistente && conEsistente.esito == Esito::Accettato) {
        out << "Chiave dell'ufficio già presente e accettata dal server " << s->server
            << ": mantenuta (" << mostra(percorso) << ")\n";
    } else if (esistente && conEsistente.esito == Esito::Altro) {
        err << "Errore: impossibile raggiungere il server " << s->server
            << " per controllare la chiave dell'ufficio\n" << conEsistente.dettaglio << "\n" << Qt::flush;
        return ExitFailure;
    } else {
        // No key yet, or one the server does not know (a set-up cut short before the server
        // took it): a new key, set with the current password.
        QString attuale = QString::fromLatin1(kDefaultPassword);
        if (passwordDaStdin) {
            QTextStream in(stdin);
            attuale = in.readLine();
        }
        const QString chiave = nuovaChiave();
        try {
            FileChiave file(percorso, chiave);
            impostaPassword(s->database, attuale, chiave);
            file.conferma();
        } catch (const db::DbError& e) {
            err << "Errore: impossibile impostare la chiave dell'ufficio sul server " << s->server;
            if (e.isAccessRefused())
                err << ": il server non accetta la password attuale"
                    << (passwordDaStdin ? "" : " (se non è quella predefinita, dargliela con "
                                               "--password-da-stdin)");
            err << "\n" << e.message() << "\nNessuna chiave è stata scritta\n" << Qt::flush;
            return ExitFailure;
        } catch (const std::exception& e) {
            err << "Errore: " << QString::fromStdString(e.what())
                << "\nLa password del server potrebbe essere già cambiata: rieseguire \"velkora-admin "
                   "server\" con --password-da-stdin\n" << Qt::flush;
            return ExitFailure;
        }
        out << "Chiave dell'ufficio impostata sul server " << s->server << " e conservata in "
            << mostra(percorso) << " (leggibile solo dal suo proprietario)\n"
            << "Portarla in ogni postazione con \"velkora-admin postazione CARTELLA SERVER "
            << mostra(cartella) << "\"\n";
    }
    const bool chiuse = dichiaraPorte(*s, passwordPredefinita(cartella), out, err);
    out << Qt::flush;
    err << Qt::flush;
    return chiuse ? ExitOk : ExitFailure;
}

int cambiaChiaveUfficio(const QString& cartella, QTextStream& out, QTextStream& err)
{
    const std::optional<ServerCartella> s = serverDellaCartella(cartella);
    const std::optional<QString> vecchia = leggiChiaveUfficio(cartella);
    if (!s || !vecchia) {
        err << "Errore: la cartella " << mostra(cartella) << " non è quella di un server preparato "
            << "con \"velkora-admin server\" (mancano user/dati.ini con il server o la chiave "
               "dell'ufficio)\n" << Qt::flush;
        return ExitFailure;
    }
    const QString percorso = percorsoChiaveUfficio(cartella);
    const QString chiave = nuovaChiave();
    try {
        FileChiave file(percorso, chiave);
        impostaPassword(s->database, *vecchia, chiave);
        file.conferma();
    } catch (const db::DbError& e) {
        err << "Errore: impossibile cambiare la chiave dell'ufficio sul server " << s->server
            << (e.isAccessRefused() ? ": il server non accetta la chiave attuale" : "") << "\n"
            << e.message() << "\nLa chiave non è stata cambiata\n" << Qt::flush;
        return ExitFailure;
    } catch (const std::exception& e) {
        err << "Errore: " << QString::fromStdString(e.what()) << "\n" << Qt::flush;
        return ExitFailure;
    }
    out << "Chiave dell'ufficio cambiata sul server " << s->server << " e in " << mostra(percorso)
        << "\nLe postazioni con la chiave vecchia non accedono più: portare la nuova in ciascuna "
           "con \"velkora-admin postazione CARTELLA SERVER "
        << mostra(cartella) << "\"\n" << Qt::flush;
    return ExitOk;
}

int portaChiaveUfficio(const QString& cartellaPostazione, const QString& fonte, QTextStream& out,
                       QTextStream& err)
{
    const QFileInfo info(fonte);
    const QString cartellaFonte =
        info.isDir() ? info.absoluteFilePath() : QString();
    std::optional<QString> chiave;
    if (!cartellaFonte.isEmpty()) {
        chiave = leggiChiaveUfficio(cartellaFonte);
    } else {
        QFile file(fonte);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray letto = file.read(1024).trimmed();
            if (!letto.isEmpty())
                chiave = QString::fromLatin1(letto);
        }
    }
    if (!chiave) {
        err << "Errore: nessuna chiave dell'ufficio leggibile in " << mostra(fonte)
            << " (la cartella del server preparata con \"velkora-admin server\", o il suo file "
               "user/chiave-ufficio)\n" << Qt::flush;
        return ExitFailure;
    }
    const QString percorso = percorsoChiaveUfficio(cartellaPostazione);
    const std::optional<QString> presente = leggiChiaveUfficio(cartellaPostazione);
    if (presente == chiave) {
        out << "Chiave dell'ufficio già presente: " << mostra(percorso) << "\n" << Qt::flush;
        return ExitOk;
    }
    // The key belongs to whoever owns the workstation's folder (the account that runs the
    // program there), and to him alone.
    struct stat cartella{};
    std::optional<uid_t> proprietario;
    if (::stat(QFile::encodeName(cartellaPostazione).constData(), &cartella) == 0 && geteuid() == 0)
        proprietario = cartella.st_uid;
    try {
        FileChiave file(percorso, *chiave, proprietario);
        file.conferma();
    } catch (const std::exception& e) {
        err << "Errore: " << QString::fromStdString(e.what()) << "\n" << Qt::flush;
        return ExitFailure;
    }
    out << (presente ? "Chiave dell'ufficio aggiornata: " : "Chiave dell'ufficio copiata: ")
        << mostra(percorso) << " (leggibile solo dal proprietario della cartella)\n" << Qt::flush;
    return ExitOk;
}

bool verificaPorteServer(const QString& cartella, QTextStream& out, QTextStream& err)
{
    const std::optional<ServerCartella> s = serverDellaCartella(cartella);
    if (!s)
        return true;
    const std::optional<QString> chiave = leggiChiaveUfficio(cartella);
    if (!chiave)
        err << "La cartella non ha la chiave dell'ufficio (" << mostra(percorsoChiaveUfficio(cartella))
            << "): il programma usa la password predefinita\n";
    const bool chiuse = dichiaraPorte(*s, passwordPredefinita(cartella), out, err);
    out << Qt::flush;
    err << Qt::flush;
    return chiuse;
}

} // namespace velkora::admin
