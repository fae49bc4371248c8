// The office as separate machines: every workstation is a process of the real program (the
// driver, steered by commands) in a mount namespace of its own, where its folder laid out by
// "velkora-admin postazione" stands at the path of the server's folder, so the server's user/
// and Archivi/ are not there. Every office has a server of its own on loopback, whose password
// "velkora-admin server" turns into the office key; the results are read from the databases
// through that server after the workstations acted.
#include "TestPaths.h"
#include "db/Database.h"
#include "print/PdfText.h"
#include "support/TestDatabase.h"
#include "db/DbError.h"
#include "storage/ChiaveUfficio.h"
#include "support/ServerPrivato.h"
#include "support/TestServer.h"
#include "support/Ufficio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace velkora;
using velkora::test::Postazione;
using velkora::test::Ufficio;

namespace {

const QString kSessioneChiusa =
    QStringLiteral("Attenzione: la sessione corrente risulta chiusa. Si prega di uscire e rientrare");
const QString kUtenti = QStringLiteral("user/user.fdb");
const QString kArchivioRossi = QStringLiteral("Archivi/Rossi/ditta.fdb");

// Skips unless the test server runs and mounts can be made.
bool ufficioPossibile(std::string* perche)
{
    if (!test::serverTestsEnabled()) {
        *perche = "the test database server is not started (scripts/fbserver.sh start)";
        return false;
    }
    if (geteuid() != 0) {
        *perche = "the workstations' mount namespaces need the superuser";
        return false;
    }
    return true;
}

class UfficioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string perche;
        if (!ufficioPossibile(&perche))
            GTEST_SKIP() << perche;
        ufficio = std::make_unique<Ufficio>();
        ASSERT_TRUE(ufficio->errore().empty()) << ufficio->errore();
    }

    // A new workstation of the office, at its login window, its start without a box.
    std::unique_ptr<Postazione> avvia(const QString& nome)
    {
        const QString cartella = ufficio->preparaPostazione(nome);
        EXPECT_FALSE(cartella.isEmpty()) << ufficio->errore();
        auto p = std::make_unique<Postazione>(ufficio->cartella(), cartella, nome);
        EXPECT_TRUE(p->pronta()) << nome.toStdString() << " did not start\n"
                                 << p->errori().toStdString();
        if (p->pronta()) {
            const QJsonObject avvio = p->comando({QStringLiteral("avvio")});
            EXPECT_TRUE(test::riuscito(avvio) && test::testiBox(avvio).isEmpty()) << test::mostra(avvio);
        }
        return p;
    }

    // Logs in and returns the session's code (0 when the login failed the test).
    static int accedi(Postazione& p, const QString& utente, const QString& password)
    {
        const QJsonObject r = p.comando({QStringLiteral("accedi"), utente, password});
        EXPECT_TRUE(test::riuscito(r) && test::testiBox(r).isEmpty()) << test::mostra(r);
        EXPECT_FALSE(r.value(QStringLiteral("accesso")).toBool()) << test::mostra(r);
        return r.value(QStringLiteral("sessione")).toInt();
    }

    // The rows of a selection on a database of the server's folder, read through the server.
    QStringList righe(const QString& database, const QString& sql)
    {
        db::Database d;
        ufficio->attach(d, database);
        const QStringList out = test::rows(d, sql);
        d.detach();
        return out;
    }

    int chiamate(int sessione, const QString& funzione)
    {
        return righe(kUtenti, QStringLiteral("SELECT COUNT(*) FROM NORVILOGFUNZ WHERE "
                                             "CODICESESSIONE = %1 AND FUNZIONECHIAMATA = '%2'")
                                  .arg(sessione)
                                  .arg(funzione))
            .value(0)
            .toInt();
    }

    // "" while the session is open, its closing date once closed.
    QString chiusura(int sessione)
    {
        return righe(kUtenti, QStringLiteral("SELECT DATACHIUSURA FROM NORVILOG WHERE "
                                             "CODICESESSIONE = %1")
                                  .arg(sessione))
            .value(0, QStringLiteral("<nessuna sessione>"));
    }

    static void terminaBene(Postazione& p)
    {
        const Postazione::Fine fine = p.termina();
        EXPECT_TRUE(fine.finita) << p.nome().toStdString() << " hung and was killed";
        EXPECT_FALSE(fine.crash) << p.errori().toStdString();
        EXPECT_EQ(fine.codice, 0) << p.errori().toStdString();
    }

    std::unique_ptr<Ufficio> ufficio;
};

// The workstation sees its own folder at the server's path and nothing of the server's
// databases; its program logs in through the server, and its menu call is logged there; its end
// closes the session there.
TEST_F(UfficioTest, AWorkstationSeesNoDatabaseAndWorksThroughTheServer)
{
    const QString cartella = ufficio->preparaPostazione(QStringLiteral("vista"));
    ASSERT_FALSE(cartella.isEmpty()) << ufficio->errore();
    QString visto;
    EXPECT_EQ(test::comeDaPostazione(ufficio->cartella(), cartella,
                                     {QStringLiteral("sh"), QStringLiteral("-c"),
                                      QStringLiteral("ls -A user && test ! -e Archivi && "
                                                     "test -x velkora-driver")},
                                     &visto),
              0)
        << visto.toStdString();
    EXPECT_EQ(visto, QStringLiteral("chiave-ufficio\ndati.ini\n"));

    auto p = std::make_unique<Postazione>(ufficio->cartella(), cartella, QStringLiteral("vista"));
    ASSERT_TRUE(p->pronta()) << p->errori().toStdString();
    const int sessione = accedi(*p, QStringLiteral("Mario Rossi"), QStringLiteral("rossi"));
    ASSERT_GT(sessione, 0);
    EXPECT_EQ(chiusura(sessione), QString());
    // The program's attachment is a client of the server, from the workstation's program.
    EXPECT_GE(righe(kUtenti, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE "
                                            "MON$REMOTE_PROTOCOL = 'TCPv4' AND "
                                            "MON$REMOTE_PROCESS LIKE '%velkora-driver'"))
                  .value(0)
                  .toInt(),
              1);

    const QJsonObject voce =
        p->comando({QStringLiteral("voce"), QStringLiteral("elenco contatti")});
    EXPECT_TRUE(test::riuscito(voce) && test::testiBox(voce).isEmpty()) << test::mostra(voce);
    EXPECT_EQ(chiamate(sessione, QStringLiteral("ShowContattAgendaFormX")), 1);

    terminaBene(*p);
    EXPECT_FALSE(chiusura(sessione).isEmpty()) << "the session was left open";
}

// F9 stores the chosen company for the user on the server, F12 the next one.
TEST_F(UfficioTest, F9AndF12StoreTheCompanyOnTheServer)
{
    auto p = avvia(QStringLiteral("ditte"));
    ASSERT_TRUE(p->pronta());
    ASSERT_GT(accedi(*p, QStringLiteral("Mario Rossi"), QStringLiteral("rossi")), 0);
    const QString ditta = QStringLiteral("SELECT DITTA FROM UTENTI WHERE CODICE = 1");
    const struct
    {
        QStringList comando;
        QString ditta;
    } passi[] = {
        {{QStringLiteral("f9"), QStringLiteral("BIANCHI SPA")}, QStringLiteral("BIANCHI SPA")},
        {{QStringLiteral("f12")}, QStringLiteral("ROSSI SRL")},
        {{QStringLiteral("f12")}, QStringLiteral("BIANCHI SPA")},
    };
    for (const auto& passo : passi) {
        SCOPED_TRACE(passo.comando.join(QLatin1Char(' ')).toStdString());
        const QJsonObject r = p->comando(passo.comando);
        ASSERT_TRUE(test::riuscito(r) && test::testiBox(r).isEmpty()) << test::mostra(r);
        EXPECT_EQ(r.value(QStringLiteral("titolo")).toString(),
                  QStringLiteral("Ditta: ") + passo.ditta + QStringLiteral(" - Utente: Mario Rossi"));
        EXPECT_EQ(righe(kUtenti, ditta), QStringList{passo.ditta});
    }
    terminaBene(*p);
}

// "Sessioni" on one workstation closes the session of the same user on another: the other's
// next menu call is refused and not logged; the own session stays open.
TEST_F(UfficioTest, SessioniOnOneWorkstationStopsTheOthersMenuCalls)
{
    auto uno = avvia(QStringLiteral("uno"));
    auto due = avvia(QStringLiteral("due"));
    ASSERT_TRUE(uno->pronta() && due->pronta());
    const int sessioneUno = accedi(*uno, QStringLiteral("Mario Rossi"), QStringLiteral("rossi"));
    const int sessioneDue = accedi(*due, QStringLiteral("Mario Rossi"), QStringLiteral("rossi"));
    ASSERT_GT(sessioneUno, 0);
    ASSERT_GT(sessioneDue, 0);
    const QStringList voce{QStringLiteral("voce"), QStringLiteral("elenco contatti")};
    ASSERT_TRUE(test::testiBox(uno->comando(voce)).isEmpty());
    ASSERT_EQ(chiamate(sessioneUno, QStringLiteral("ShowContattAgendaFormX")), 1);

    const QJsonObject sessioni = due->comando({QStringLiteral("sessioni")});
    ASSERT_TRUE(test::riuscito(sessioni)) << test::mostra(sessioni);
    EXPECT_GE(sessioni.value(QStringLiteral("chiuse")).toInt(), 1) << test::mostra(sessioni);
    EXPECT_FALSE(chiusura(sessioneUno).isEmpty());
    EXPECT_EQ(chiusura(sessioneDue), QString());

    const QJsonObject rifiutata = uno->comando(voce);
    EXPECT_EQ(test::testiBox(rifiutata), QStringList{kSessioneChiusa}) << test::mostra(rifiutata);
    EXPECT_EQ(chiamate(sessioneUno, QStringLiteral("ShowContattAgendaFormX")), 1);
    // The workstation that closed it goes on.
    EXPECT_TRUE(test::testiBox(due->comando(voce)).isEmpty());
    EXPECT_EQ(chiamate(sessioneDue, QStringLiteral("ShowContattAgendaFormX")), 1);
    terminaBene(*uno);
    terminaBene(*due);
}

// The customer list of a workstation is the server's company archive: opened from the menu
// (the call logged), edited by typing, saved, and printed to a PDF.
TEST_F(UfficioTest, TheCustomerListIsEditedAndSavedInTheServersArchive)
{
    auto p = avvia(QStringLiteral("clienti"));
    ASSERT_TRUE(p->pronta());
    const int sessione = accedi(*p, QStringLiteral("Mario Rossi"), QStringLiteral("rossi"));
    const QJsonObject aperta = p->comando({QStringLiteral("clienti")});
    ASSERT_TRUE(aperta.value(QStringLiteral("aperta")).toBool()) << test::mostra(aperta);
    EXPECT_TRUE(test::testiBox(aperta).isEmpty()) << test::mostra(aperta);
    EXPECT_EQ(chiamate(sessione, QStringLiteral("ShowClientiFormX")), 1);

    const QStringList nomi = righe(kArchivioRossi, QStringLiteral(
                                                       "SELECT RAGIONESOCIALE FROM CLIENTI ORDER BY CODICE"));
    ASSERT_FALSE(nomi.isEmpty());
    const QString cliente = nomi.constLast();
    const QString citta = QStringLiteral("Forlì d'Oltre; '--");
    const QJsonObject modifica =
        p->comando({QStringLiteral("modifica"), cliente, QStringLiteral("CITTA"), citta});
    EXPECT_TRUE(test::testiBox(modifica).isEmpty()) << test::mostra(modifica);
    EXPECT_EQ(modifica.value(QStringLiteral("tag")).toInt(), 1) << test::mostra(modifica);
    const QString sql = QStringLiteral("SELECT CITTA FROM CLIENTI WHERE RAGIONESOCIALE = '%1'")
                            .arg(QString(cliente).replace(QLatin1Char('\''), QStringLiteral("''")));
    EXPECT_NE(righe(kArchivioRossi, sql), QStringList{citta}) << "saved before Salva";

    const QJsonObject salva = p->comando({QStringLiteral("salva")});
    EXPECT_TRUE(test::testiBox(salva).isEmpty()) << test::mostra(salva);
    EXPECT_EQ(salva.value(QStringLiteral("tag")).toInt(), 0);
    EXPECT_EQ(righe(kArchivioRossi, sql), QStringList{citta});

    const QString pdf = QDir::temp().filePath(
        QStringLiteral("velkora-ufficio-%1.pdf").arg(QCoreApplication::applicationPid()));
    QFile::remove(pdf);
    const QJsonObject stampa = p->comando({QStringLiteral("stampa"), pdf});
    EXPECT_TRUE(test::testiBox(stampa).isEmpty()) << test::mostra(stampa);
    EXPECT_GT(stampa.value(QStringLiteral("pdf")).toInteger(), 0) << test::mostra(stampa);
    // The report of the rows read through the server, the edit among them.
    const QString testo = test::pdfPages(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(testo.contains(cliente) && testo.contains(QStringLiteral("Forlì d'Oltre")))
        << testo.toStdString();
    QFile::remove(pdf);
    ASSERT_TRUE(test::riuscito(p->comando({QStringLiteral("chiudiclienti")})));
    terminaBene(*p);
}

// Two workstations start editing the same customer: the second is refused at once, and the
// warning's detail names who holds it (the first one's user and workstation); once the first
// saved, the second edits it after a refresh, and the archive holds what each saved last.
TEST_F(UfficioTest, TwoWorkstationsCollideOnACustomerAndTheHolderIsNamed)
{
    auto uno = avvia(QStringLiteral("uno"));
    auto due = avvia(QStringLiteral("due"));
    ASSERT_TRUE(uno->pronta() && due->pronta());
    ASSERT_GT(accedi(*uno, QStringLiteral("Mario Rossi"), QStringLiteral("rossi")), 0);
    ASSERT_GT(accedi(*due, QStringLiteral("Luca Verdi"), QString()), 0);
    for (Postazione* p : {uno.get(), due.get()}) {
        const QJsonObject r = p->comando({QStringLiteral("clienti")});
        ASSERT_TRUE(r.value(QStringLiteral("aperta")).toBool()) << test::mostra(r);
    }
    const QString cliente =
        righe(kArchivioRossi, QStringLiteral("SELECT RAGIONESOCIALE FROM CLIENTI ORDER BY CODICE"))
            .value(0);
    ASSERT_FALSE(cliente.isEmpty());
    const QString sql = QStringLiteral("SELECT NOTE FROM CLIENTI WHERE RAGIONESOCIALE = '%1'")
                            .arg(QString(cliente).replace(QLatin1Char('\''), QStringLiteral("''")));

    const QJsonObject primo = uno->comando(
        {QStringLiteral("modifica"), cliente, QStringLiteral("NOTE"), QStringLiteral("da uno")});
    ASSERT_EQ(primo.value(QStringLiteral("tag")).toInt(), 1) << test::mostra(primo);

    const QJsonObject secondo = due->comando(
        {QStringLiteral("modifica"), cliente, QStringLiteral("NOTE"), QStringLiteral("da due")});
    EXPECT_EQ(secondo.value(QStringLiteral("tag")).toInt(), 0) << test::mostra(secondo);
    ASSERT_EQ(test::testiBox(secondo), QStringList{test::kRigaBloccata}) << test::mostra(secondo);
    const QString dettaglio = test::dettagliBox(secondo).value(0);
    EXPECT_TRUE(dettaglio.startsWith(QStringLiteral("Il record è in modifica sulla postazione ")))
        << dettaglio.toStdString();
    EXPECT_TRUE(dettaglio.contains(QStringLiteral(", utente Mario Rossi, dalle ")))
        << dettaglio.toStdString();

    const QJsonObject salvato = uno->comando({QStringLiteral("salva")});
    EXPECT_TRUE(test::testiBox(salvato).isEmpty()) << test::mostra(salvato);
    EXPECT_EQ(righe(kArchivioRossi, sql), QStringList{QStringLiteral("da uno")});

    ASSERT_TRUE(test::riuscito(due->comando({QStringLiteral("aggiorna")})));
    const QJsonObject dopo = due->comando(
        {QStringLiteral("modifica"), cliente, QStringLiteral("NOTE"), QStringLiteral("da due")});
    EXPECT_TRUE(test::testiBox(dopo).isEmpty()) << test::mostra(dopo);
    EXPECT_EQ(dopo.value(QStringLiteral("tag")).toInt(), 1);
    EXPECT_TRUE(test::testiBox(due->comando({QStringLiteral("salva")})).isEmpty());
    EXPECT_EQ(righe(kArchivioRossi, sql), QStringList{QStringLiteral("da due")});
    for (Postazione* p : {uno.get(), due.get()}) {
        EXPECT_TRUE(test::riuscito(p->comando({QStringLiteral("chiudiclienti")})));
        terminaBene(*p);
    }
}

// The README's office section, its commands run as written: those for the server in the
// server's folder, "postazione" on a workstation (in its namespace, at the same path); only the
// example path and server name are replaced by the test's. The workstation then logs in.
TEST(UfficioReadme, TheOfficeSectionsCommandsMakeAWorkingOffice)
{
    std::string perche;
    if (!ufficioPossibile(&perche))
        GTEST_SKIP() << perche;
    QFile readme(QDir(QString::fromUtf8(test::kSourceDir)).filePath(QStringLiteral("README.md")));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString testo = QString::fromUtf8(readme.readAll());
    const qsizetype inizio = testo.indexOf(QStringLiteral("\n## Several workstations (an office)"));
    ASSERT_GE(inizio, 0);
    const qsizetype fine = testo.indexOf(QStringLiteral("\n## "), inizio + 1);
    const QString sezione = testo.mid(inizio, fine - inizio);
    QStringList comandi;
    static const QRegularExpression riga(QStringLiteral("^ {4,}(velkora-admin .*)$"),
                                         QRegularExpression::MultilineOption);
    for (auto it = riga.globalMatch(sezione); it.hasNext();)
        comandi << it.next().captured(1).trimmed();
    ASSERT_GE(comandi.size(), 3) << sezione.toStdString();

    // The section sets the server's password: a server of the test's own.
    test::ServerPrivato serverProprio;
    ASSERT_TRUE(serverProprio.errore().isEmpty()) << serverProprio.errore().toStdString();
    QTemporaryDir radice(QStringLiteral("/tmp/velkora-readme-XXXXXX"));
    ASSERT_TRUE(radice.isValid());
    chmod(QFile::encodeName(radice.path()).constData(), 0755);
    const QString server = radice.filePath(QStringLiteral("srv/velkora"));
    const QString postazione = radice.filePath(QStringLiteral("postazione"));
    // Where the key copied from the server lies on the workstation (outside its program folder).
    const QString chiaveCopiata = radice.filePath(QStringLiteral("chiave-copiata"));
    ASSERT_TRUE(QDir().mkpath(server));
    ASSERT_TRUE(QDir().mkpath(postazione));
    const QString admin =
        QDir(QString::fromUtf8(test::kProgramDir)).filePath(QStringLiteral("velkora-admin"));
    bool sullaPostazione = false;
    for (const QString& comando : comandi) {
        SCOPED_TRACE(comando.toStdString());
        QStringList parole = comando.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(parole.size(), 3);
        parole.removeFirst();
        for (QString& parola : parole) {
            if (parola == QLatin1String("/srv/velkora"))
                parola = server;
            else if (parola == QLatin1String("dbserver") || parola == QLatin1String("localhost"))
                parola = serverProprio.indirizzo();
            else if (parola == QLatin1String("/root/chiave-ufficio"))
                parola = chiaveCopiata;
        }
        QString uscita;
        if (parole.first() == QLatin1String("postazione")) {
            // The administrator has copied the key from the server, readable by himself only.
            if (!QFileInfo::exists(chiaveCopiata)) {
                ASSERT_TRUE(QFile::copy(server + QStringLiteral("/user/chiave-ufficio"), chiaveCopiata));
                ASSERT_TRUE(QFile::setPermissions(chiaveCopiata, QFileDevice::ReadOwner));
            }
            // On the workstation: its folder, empty, stands at the server folder's path.
            sullaPostazione = true;
            ASSERT_EQ(test::comeDaPostazione(server, postazione, QStringList{admin} + parole, &uscita), 0)
                << uscita.toStdString();
        } else {
            ASSERT_EQ(Ufficio::admin(parole, &uscita), 0) << uscita.toStdString();
        }
    }
    ASSERT_TRUE(sullaPostazione) << "the section sets up no workstation";
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(test::kDriverFile),
                            postazione + QStringLiteral("/velkora-driver")));

    Postazione p(server, postazione, QStringLiteral("readme"));
    ASSERT_TRUE(p.pronta()) << p.errori().toStdString();
    const QJsonObject r =
        p.comando({QStringLiteral("accedi"), QStringLiteral("Mario Rossi"), QStringLiteral("rossi")});
    ASSERT_TRUE(test::riuscito(r) && test::testiBox(r).isEmpty()) << test::mostra(r);
    const int sessione = r.value(QStringLiteral("sessione")).toInt();
    const auto sessioni = [&] {
        db::Database d;
        QFile chiave(server + QStringLiteral("/user/chiave-ufficio"));
        EXPECT_TRUE(chiave.open(QIODevice::ReadOnly));
        test::attach(d, serverProprio.indirizzo() + QLatin1Char(':') + server + QStringLiteral("/user/user.fdb"),
                     QString::fromLatin1(chiave.readAll().trimmed()));
        return test::rows(d, QStringLiteral("SELECT CODICESESSIONE, DATACHIUSURA FROM NORVILOG "
                                            "WHERE CODICESESSIONE = %1")
                                 .arg(sessione));
    };
    EXPECT_EQ(sessioni(), QStringList{QString::number(sessione) + QLatin1Char('|')});
    const Postazione::Fine esito = p.termina();
    EXPECT_TRUE(esito.finita && !esito.crash && esito.codice == 0) << p.errori().toStdString();
    ASSERT_EQ(sessioni().size(), 1);
    EXPECT_FALSE(sessioni().value(0).endsWith(QLatin1Char('|'))) << "the session was left open";
}


// ---- The office key -------------------------------------------------------------------------

// The words of the box a workstation gets when the server refuses it.
const QString kAccessoRifiutato = QStringLiteral("non ha accettato l'accesso");

// One attach to a database of the office's server as the suite's account, with the password
// and a line of the client's configuration; the engine's refusal, or "" when it let the client in.
QString tentativo(const QString& database, const QString& password, const QString& configurazione = {})
{
    db::Database d;
    d.setDatabaseName(database);
    d.params() = {QStringLiteral("user_name=SYSDBA")};
    if (!password.isNull())
        d.params() << QStringLiteral("password=") + password;
    if (!configurazione.isEmpty())
        d.params() << QStringLiteral("config=") + configurazione;
    try {
        d.attach();
        d.detach();
        return {};
    } catch (const db::DbError& e) {
        return e.isAccessRefused() ? e.message() : QStringLiteral("<altro errore> ") + e.message();
    }
}

// The key is made by "server" and carried by "postazione" in files only their owner reads; with
// it the workstation works (the tests above). Without it nothing opens: a machine laid out
// without the key gets one Italian box that says what to run, and the engine's own tools on such
// a machine are refused with the public default, with no password at all, and when creating a
// database on the server.
TEST_F(UfficioTest, WithoutTheOfficeKeyTheServerOpensNothing)
{
    for (const QString& chiave : {ufficio->cartella() + QStringLiteral("/user/chiave-ufficio")}) {
        struct stat info{};
        ASSERT_EQ(stat(QFile::encodeName(chiave).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_GE(ufficio->chiave().size(), 32) << "a key of at least 128 bits";
    const QString buona = ufficio->preparaPostazione(QStringLiteral("con"));
    struct stat info{};
    ASSERT_EQ(stat(QFile::encodeName(buona + QStringLiteral("/user/chiave-ufficio")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const QString cartella = ufficio->preparaPostazione(QStringLiteral("straniera"), true);
    ASSERT_FALSE(cartella.isEmpty()) << ufficio->errore();
    Postazione p(ufficio->cartella(), cartella, QStringLiteral("straniera"));
    ASSERT_TRUE(p.pronta()) << p.errori().toStdString();
    const QJsonObject avvio = p.comando({QStringLiteral("avvio")});
    const QStringList box = test::testiBox(avvio);
    ASSERT_EQ(box.size(), 1) << test::mostra(avvio);
    EXPECT_TRUE(box.value(0).contains(kAccessoRifiutato)) << box.value(0).toStdString();
    EXPECT_TRUE(box.value(0).contains(QStringLiteral("velkora-admin postazione CARTELLA ") + ufficio->server()))
        << box.value(0).toStdString();
    EXPECT_TRUE(test::dettagliBox(avvio).value(0).contains(QStringLiteral("password")))
        << test::mostra(avvio);
    const QJsonObject stato = p.comando({QStringLiteral("stato")});
    EXPECT_TRUE(stato.value(QStringLiteral("accesso")).toBool()) << test::mostra(stato);
    const QJsonObject accesso =
        p.comando({QStringLiteral("accedi"), QStringLiteral("Mario Rossi"), QStringLiteral("rossi")});
    EXPECT_EQ(accesso.value(QStringLiteral("sessione")).toInt(), 0) << test::mostra(accesso);
    terminaBene(p);

    // The engine's own client on that machine, as anyone who reaches the port would use it.
    const QString nuovo = ufficio->cartella() + QStringLiteral("/Archivi/intruso.fdb");
    const QString script = QStringLiteral(
        "for credenziali in \"USER 'SYSDBA' PASSWORD 'quillbark'\" \"USER 'SYSDBA'\"; do "
        "printf \"CONNECT '%1' $credenziali;\\nSELECT 'ENTRATO' FROM RDB\\$DATABASE;\\n\" | "
        "env -u ISC_PASSWORD -u ISC_USER isql-fb -q 2>&1; "
        "printf \"CREATE DATABASE '%2' $credenziali;\\n\" | env -u ISC_PASSWORD -u ISC_USER isql-fb -q 2>&1; "
        "done")
                               .arg(ufficio->database(kUtenti), ufficio->server() + QLatin1Char(':') + nuovo);
    QString visto;
    test::comeDaPostazione(ufficio->cartella(), cartella, {QStringLiteral("sh"), QStringLiteral("-c"), script},
                           &visto);
    EXPECT_FALSE(visto.contains(QStringLiteral("ENTRATO"))) << visto.toStdString();
    EXPECT_EQ(visto.count(QStringLiteral("Your user name and password are not defined")), 4)
        << visto.toStdString();
    EXPECT_FALSE(QFileInfo::exists(nuovo));
    // The same from the test's process: refused with the public default and with no password,
    // let in with the key.
    EXPECT_TRUE(tentativo(ufficio->database(kUtenti), QStringLiteral("quillbark")).contains(QStringLiteral("password")));
    EXPECT_FALSE(tentativo(ufficio->database(kUtenti), QString()).isEmpty());
    EXPECT_EQ(tentativo(ufficio->database(kUtenti), ufficio->chiave()), QString());
}

// The server requires SRP and wire encryption: a client that asks for no encryption, or for the
// legacy authentication, is refused even with the right key; the same client with its default
// settings gets in.
TEST_F(UfficioTest, AClientWithoutEncryptionOrWithTheLegacyLoginIsRefused)
{
    const QString database = ufficio->database(kUtenti);
    EXPECT_EQ(tentativo(database, ufficio->chiave()), QString());
    const struct
    {
        const char* configurazione;
        const char* rifiuto;
    } deboli[] = {
        {"WireCrypt = Disabled", "Incompatible wire encryption levels"},
        {"AuthClient = Legacy_Auth", "Error occurred during login"},
    };
    for (const auto& d : deboli) {
        SCOPED_TRACE(d.configurazione);
        EXPECT_TRUE(tentativo(database, ufficio->chiave(), QString::fromLatin1(d.configurazione))
                        .contains(QString::fromLatin1(d.rifiuto)));
    }
}

// "chiave" changes the key: a workstation with the old one gets the Italian box and writes
// nothing; "postazione" again gives it the new key and it works. The key shows in no output.
TEST_F(UfficioTest, AfterAKeyChangeAWorkstationNeedsPostazioneAgain)
{
    const QString cartella = ufficio->preparaPostazione(QStringLiteral("cambio"));
    ASSERT_FALSE(cartella.isEmpty()) << ufficio->errore();
    const QString vecchia = ufficio->chiave();
    const auto sessioni = [&] {
        return righe(kUtenti, QStringLiteral("SELECT COUNT(*) FROM NORVILOG")).value(0).toInt();
    };
    {
        Postazione p(ufficio->cartella(), cartella, QStringLiteral("cambio"));
        ASSERT_TRUE(p.pronta()) << p.errori().toStdString();
        ASSERT_GT(accedi(p, QStringLiteral("Mario Rossi"), QStringLiteral("rossi")), 0);
        terminaBene(p);
    }

    QString uscita;
    ASSERT_EQ(Ufficio::admin({QStringLiteral("chiave"), ufficio->cartella()}, &uscita), 0)
        << uscita.toStdString();
    const QString nuova = ufficio->chiave();
    EXPECT_TRUE(nuova != vecchia) << "the key did not change";
    EXPECT_FALSE(uscita.contains(vecchia) || uscita.contains(nuova)) << "the key was written out";
    EXPECT_FALSE(tentativo(ufficio->database(kUtenti), vecchia).isEmpty());
    const int prima = sessioni();
    {
        Postazione p(ufficio->cartella(), cartella, QStringLiteral("cambio"));
        ASSERT_TRUE(p.pronta()) << p.errori().toStdString();
        const QJsonObject avvio = p.comando({QStringLiteral("avvio")});
        ASSERT_EQ(test::testiBox(avvio).size(), 1) << test::mostra(avvio);
        EXPECT_TRUE(test::testiBox(avvio).value(0).contains(kAccessoRifiutato)) << test::mostra(avvio);
        terminaBene(p);
    }
    EXPECT_EQ(sessioni(), prima) << "a refused workstation wrote a session";

    ASSERT_EQ(Ufficio::admin({QStringLiteral("postazione"), cartella, ufficio->server(), ufficio->cartella()},
                             &uscita),
              0)
        << uscita.toStdString();
    EXPECT_TRUE(uscita.contains(QStringLiteral("Chiave dell'ufficio aggiornata"))) << uscita.toStdString();
    Postazione p(ufficio->cartella(), cartella, QStringLiteral("cambio"));
    ASSERT_TRUE(p.pronta()) << p.errori().toStdString();
    EXPECT_TRUE(test::testiBox(p.comando({QStringLiteral("avvio")})).isEmpty());
    EXPECT_GT(accedi(p, QStringLiteral("Mario Rossi"), QStringLiteral("rossi")), 0);
    terminaBene(p);
}

// An office set up before the key (its server still on the public default) keeps working, and
// "check" says plainly that the door is open; "server" closes it, and "check" then says so. On a
// server that lets unencrypted clients in, "server" and "check" say that too.
TEST(UfficioChiave, CheckSaysWhenTheServerStillAcceptsThePublicDefault)
{
    std::string perche;
    if (!ufficioPossibile(&perche))
        GTEST_SKIP() << perche;
    test::ServerPrivato server;
    ASSERT_TRUE(server.errore().isEmpty()) << server.errore().toStdString();
    QTemporaryDir radice(QStringLiteral("/tmp/velkora-vecchio-XXXXXX"));
    ASSERT_TRUE(radice.isValid());
    chmod(QFile::encodeName(radice.path()).constData(), 0755);
    const QString cartella = radice.filePath(QStringLiteral("velkora"));
    QString uscita;
    ASSERT_EQ(Ufficio::admin({QStringLiteral("demo"), cartella}, &uscita), 0) << uscita.toStdString();
    // As the earlier "server" left it: the databases given to firebird, dati.ini for the server.
    QProcess chown;
    chown.start(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("firebird:firebird"),
                                          cartella + QStringLiteral("/user"), cartella + QStringLiteral("/Archivi")});
    ASSERT_TRUE(chown.waitForFinished() && chown.exitCode() == 0);
    QFile ini(cartella + QStringLiteral("/user/dati.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[CONFIG]\r\nNome Server=" + server.indirizzo().toLatin1() + "\r\n");
    ini.close();

    EXPECT_EQ(Ufficio::admin({QStringLiteral("check"), cartella}, &uscita), 1) << uscita.toStdString();
    EXPECT_TRUE(uscita.contains(QStringLiteral("accetta ancora la password pubblica predefinita")))
        << uscita.toStdString();
    EXPECT_TRUE(uscita.contains(QStringLiteral("è completo"))) << uscita.toStdString();

    ASSERT_EQ(Ufficio::admin({QStringLiteral("server"), cartella}, &uscita), 0) << uscita.toStdString();
    EXPECT_EQ(Ufficio::admin({QStringLiteral("check"), cartella}, &uscita), 0) << uscita.toStdString();
    EXPECT_TRUE(uscita.contains(QStringLiteral("rifiuta la password pubblica predefinita")))
        << uscita.toStdString();
    // Run again, "server" keeps the key it made.
    const QString chiave = leggiChiaveUfficio(cartella).value_or(QString());
    ASSERT_EQ(Ufficio::admin({QStringLiteral("server"), cartella}, &uscita), 0) << uscita.toStdString();
    EXPECT_TRUE(uscita.contains(QStringLiteral("mantenuta"))) << uscita.toStdString();
    EXPECT_TRUE(leggiChiaveUfficio(cartella).value_or(QString()) == chiave) << "the key changed";

    // A server that lets an unencrypted client in is named by both commands.
    test::ServerPrivato debole(0, {QStringLiteral("VELKORA_FBSERVER_WIRECRYPT=Enabled")});
    ASSERT_TRUE(debole.errore().isEmpty()) << debole.errore().toStdString();
    const QString altra = radice.filePath(QStringLiteral("debole"));
    ASSERT_EQ(Ufficio::admin({QStringLiteral("demo"), altra}, &uscita), 0) << uscita.toStdString();
    EXPECT_EQ(Ufficio::admin({QStringLiteral("server"), altra, debole.indirizzo()}, &uscita), 1)
        << uscita.toStdString();
    EXPECT_TRUE(uscita.contains(QStringLiteral("accetta collegamenti non cifrati"))) << uscita.toStdString();
    EXPECT_EQ(Ufficio::admin({QStringLiteral("check"), altra}, &uscita), 1) << uscita.toStdString();
    EXPECT_TRUE(uscita.contains(QStringLiteral("WireCrypt = Required"))) << uscita.toStdString();
}

// Backup and restore with the key: the copy holds the key (readable by its owner only after the
// restore too) and the users' settings of NOMIDIT. A restore into the server's folder while a
// workstation still works on the folder moved aside is refused, naming the workstation, and
// leaves nothing; once the workstation has gone it works, and the office goes on with its key.
TEST_F(UfficioTest, ARestoreIsRefusedWhileAWorkstationHoldsTheOffice)
{
    const QString impostazioni = ufficio->cartella() + QStringLiteral("/NOMIDIT/USERCFG/1 Mario Rossi.INI");
    {
        QFile f(impostazioni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Finestre]\r\nClienti=1\r\n");
    }
    auto p = avvia(QStringLiteral("attiva"));
    ASSERT_TRUE(p->pronta());
    ASSERT_GT(accedi(*p, QStringLiteral("Mario Rossi"), QStringLiteral("rossi")), 0);

    QTemporaryDir copie;
    const QString copia = copie.filePath(QStringLiteral("ufficio.copia"));
    QString uscita;
    ASSERT_EQ(Ufficio::admin({QStringLiteral("backup"), ufficio->cartella(), copia}, &uscita), 0)
        << uscita.toStdString();
    const QString chiave = ufficio->chiave();
    EXPECT_FALSE(uscita.contains(chiave)) << "the key was written out";

    // The README's way: the folder moved aside, the copy restored in its place.
    const QString vecchia = ufficio->cartella() + QStringLiteral("-vecchia");
    ASSERT_TRUE(QDir().rename(ufficio->cartella(), vecchia));
    EXPECT_EQ(Ufficio::admin({QStringLiteral("ripristino"), copia, ufficio->cartella()}, &uscita), 1)
        << uscita.toStdString();
    EXPECT_TRUE(uscita.contains(QStringLiteral("tiene ancora aperto il database user/user.fdb")))
        << uscita.toStdString();
    EXPECT_TRUE(uscita.contains(QStringLiteral("velkora-driver"))) << uscita.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ufficio->cartella()));
    EXPECT_TRUE(test::riuscito(p->comando({QStringLiteral("stato")})));
    terminaBene(*p);

    ASSERT_EQ(Ufficio::admin({QStringLiteral("ripristino"), copia, ufficio->cartella()}, &uscita), 0)
        << uscita.toStdString();
    struct stat info{};
    ASSERT_EQ(stat(QFile::encodeName(ufficio->cartella() + QStringLiteral("/user/chiave-ufficio")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(ufficio->chiave() == chiave) << "the restored key is not the office's";
    QFile ripristinate(impostazioni);
    ASSERT_TRUE(ripristinate.open(QIODevice::ReadOnly));
    EXPECT_EQ(ripristinate.readAll(), QByteArray("[Finestre]\r\nClienti=1\r\n"));
    ASSERT_EQ(Ufficio::admin({QStringLiteral("server"), ufficio->cartella(), ufficio->server()}, &uscita), 0)
        << uscita.toStdString();
    EXPECT_TRUE(uscita.contains(QStringLiteral("mantenuta"))) << uscita.toStdString();
    auto dopo = avvia(QStringLiteral("dopo"));
    ASSERT_TRUE(dopo->pronta());
    EXPECT_GT(accedi(*dopo, QStringLiteral("Mario Rossi"), QStringLiteral("rossi")), 0);
    terminaBene(*dopo);
}

} // namespace
