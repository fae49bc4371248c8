#include "ModuloAdmin.h"

#include "CartellaProgramma.h"

#include "AdminCommands.h"
#include "data/SchemaInstaller.h"
#include "data/VociModulo.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "storage/DatiIni.h"
#include "storage/ChiaveUfficio.h"
#include "storage/DatabaseLocation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <functional>

namespace velkora::admin {

namespace {

QString mostra(const QString& percorso)
{
    return QDir::toNativeSeparators(percorso);
}

void scriviMotivi(QTextStream& err, const QStringList& motivi)
{
    for (const QString& motivo : motivi)
        err << motivo << "\n";
    err << Qt::flush;
}

bool stessoContenuto(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash ha(QCryptographicHash::Sha256);
    QCryptographicHash hb(QCryptographicHash::Sha256);
    ha.addData(&fa);
    hb.addData(&fb);
    return ha.result() == hb.result();
}

// The folder below the program folder where the menu items look for the library
// ("moduli\Articoli.dll" gives "<cartella>/moduli").
QString cartellaDellaLibreria(const QString& cartella, const data::DescrizioneModulo& d)
{
    const QString relativo = QString(d.libreria).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(QDir(cartella).filePath(relativo)).absolutePath();
}

// Files copied into the folder by this run, removed again when the run fails.
class Copie
{
public:
    ~Copie()
    {
        if (!m_tenute)
            for (const QString& f : m_copiati)
                QFile::remove(f);
    }
    // Copies the file into the folder unless the same is there; false with the reason in err.
    bool copia(const QString& sorgente, const QString& cartella, QTextStream& out, QTextStream& err)
    {
        const QString destinazione = QDir(cartella).filePath(QFileInfo(sorgente).fileName());
        if (QFileInfo(sorgente).canonicalFilePath() == QFileInfo(destinazione).canonicalFilePath())
            return true;
        if (QFileInfo::exists(destinazione)) {
            if (stessoContenuto(sorgente, destinazione))
                return true;
            err << "Errore: nella cartella c'è già un file diverso " << mostra(destinazione)
                << ": rimuovere prima il modulo che lo ha installato\n" << Qt::flush;
            return false;
        }
        if (!QDir().mkpath(cartella) || !QFile::copy(sorgente, destinazione)) {
            err << "Errore: impossibile copiare " << mostra(sorgente) << " in " << mostra(cartella) << "\n"
                << Qt::flush;
            return false;
        }
        m_copiati << destinazione;
        out << "Copiato: " << mostra(destinazione) << "\n";
        return true;
    }
    void tieni() { m_tenute = true; }

private:
    QStringList m_copiati;
    bool m_tenute = false;
};

} // namespace

QString nomeDatabaseUtenti(const QString& cartella, QString* server)
{
    const DatiIni dati = leggiDatiIni(fileDatiIni(QDir(cartella).filePath(QStringLiteral("user"))));
    if (server)
        *server = dati.nomeServer;
    const QString percorso = mostra(QDir(data::SchemaInstaller::userDatabasePath(cartella)).absolutePath());
    return dati.nomeServer.isEmpty() ? percorso
                                     : NomeDatabaseSuServer(percorso, dati.nomeServer, dati.letteraDisco);
}

void attaccaDatabaseUtenti(db::Database& database, const QString& cartella)
{
    database.setDatabaseName(nomeDatabaseUtenti(cartella));
    database.params() = QStringList{QStringLiteral("user_name=") + QString::fromLatin1(kDefaultUser),
                                    QStringLiteral("password=") + passwordPredefinita(cartella)};
    database.attach();
}

namespace {

// Runs one of the module commands on the description beside the library: a description that is
// missing or wrong, or a database that fails, is said in Italian and gives the failure's code.
int conDescrizione(const QString& libreria, QTextStream& err,
                   const std::function<int(const QString& file, const data::DescrizioneModulo&)>& lavoro)
{
    const QString file = data::fileDescrizione(libreria);
    if (file.isEmpty()) {
        err << "Errore: accanto alla libreria " << mostra(libreria)
            << " manca la descrizione delle sue voci di menu (il file .voci)\n" << Qt::flush;
        return ExitFailure;
    }
    try {
        return lavoro(file, data::leggiDescrizioneModulo(file));
    } catch (const data::ErroreModulo& e) {
        scriviMotivi(err, QStringList{QStringLiteral("Errore:")} + e.motivi());
    } catch (const db::DbError& e) {
        const platform::FailureText testo = e.describe();
        err << "Errore: " << testo.message << "\n" << testo.detail << "\n" << Qt::flush;
    }
    return ExitFailure;
}

} // namespace

int installaModulo(const QString& cartella, const QString& libreria, QTextStream& out, QTextStream& err)
{
    if (!QFileInfo(libreria).isFile()) {
        err << "Errore: la libreria " << mostra(libreria) << " non esiste\n" << Qt::flush;
        return ExitFailure;
    }
    return conDescrizione(libreria, err, [&](const QString& file, const data::DescrizioneModulo& descrizione) {
        const QString destinazione = cartellaDellaLibreria(cartella, descrizione);
        Copie copie;
        if (!copie.copia(libreria, destinazione, out, err) || !copie.copia(file, destinazione, out, err))
            return int(ExitFailure);
        const QStringList problemi = data::controllaLibreria(descrizione, cartella);
        if (!problemi.isEmpty()) {
            scriviMotivi(err, QStringList{QStringLiteral("Errore: il modulo non è stato installato:")} + problemi);
            return int(ExitFailure);
        }
        db::Database database;
        attaccaDatabaseUtenti(database, cartella);
        for (const QString& riga : data::installaVoci(database, descrizione))
            out << riga << "\n";
        database.detach();
        copie.tieni();
        out << "Modulo " << descrizione.libreria << " installato nella cartella " << mostra(cartella) << "\n"
            << Qt::flush;
        return int(ExitOk);
    });
}

int rimuoviModulo(const QString& cartella, const QString& libreria, QTextStream& out, QTextStream& err)
{
    return conDescrizione(libreria, err, [&](const QString& file, const data::DescrizioneModulo& descrizione) {
        db::Database database;
        attaccaDatabaseUtenti(database, cartella);
        const QStringList tolte = data::rimuoviVoci(database, descrizione);
        database.detach();
        for (const QString& riga : tolte)
            out << riga << "\n";
        if (tolte.isEmpty())
            out << "Nessuna voce del modulo " << descrizione.libreria << " nei menu\n";
        // The files of the module in the program folder go too; a copy elsewhere is left alone.
        const QString destinazione = cartellaDellaLibreria(cartella, descrizione);
        for (const QString& f : {libreria, file}) {
            const QString inCartella = QDir(destinazione).filePath(QFileInfo(f).fileName());
            if (QFileInfo::exists(inCartella) && QFile::remove(inCartella))
                out << "Rimosso: " << mostra(inCartella) << "\n";
        }
        out << Qt::flush;
        return int(ExitOk);
    });
}

void installaVociDeiModuli(const QString& cartella, const QString& cartellaModuli, QTextStream& out,
                           QTextStream& err)
{
    const QFileInfoList descrizioni =
        QDir(cartellaModuli).entryInfoList({QStringLiteral("*.voci")}, QDir::Files, QDir::Name);
    if (descrizioni.isEmpty())
        return;
    db::Database database;
    attaccaDatabaseUtenti(database, cartella);
    for (const QFileInfo& file : descrizioni) {
        try {
            const data::DescrizioneModulo descrizione = data::leggiDescrizioneModulo(file.filePath());
            const QStringList problemi = data::controllaLibreria(descrizione, cartellaModuli);
            if (!problemi.isEmpty()) {
                scriviMotivi(err, QStringList{QStringLiteral("Voci del modulo %1 non aggiunte:")
                                                  .arg(descrizione.libreria)} + problemi);
                continue;
            }
            const int voci = static_cast<int>(data::installaVoci(database, descrizione).size());
            out << "Voci di menu del modulo " << descrizione.libreria << " aggiunte: " << voci << "\n";
        } catch (const data::ErroreModulo& e) {
            scriviMotivi(err, e.motivi());
        }
    }
    database.detach();
    out << Qt::flush;
}

void copiaModuliDelServer(const QString& cartellaServer, const QString& cartellaPostazione, QTextStream& out,
                          QTextStream& err)
{
    // Every module the server's folder holds, also those installed in a folder below it
    // ("moduli\\Commesse.dll"), in a fixed order.
    QStringList descrizioni;
    QDirIterator cerca(cartellaServer, {QStringLiteral("*.voci")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (cerca.hasNext())
        descrizioni << cerca.next();
    descrizioni.sort();
    for (const QString& percorso : descrizioni) {
        const QFileInfo file(percorso);
        try {
            const data::DescrizioneModulo d = data::leggiDescrizioneModulo(file.filePath());
            // The library as the loader finds it for the items' name, in the server's folder.
            const QString relativo = QString(d.libreria).replace(QLatin1Char('\\'), QLatin1Char('/'));
            const QFileInfo nome(QDir(cartellaServer).filePath(relativo));
            QString base = nome.fileName();
            if (base.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
                base.chop(4);
            QString libreria;
            for (const QString& candidato : {nome.fileName(), base + QStringLiteral(".so"),
                                             QStringLiteral("lib") + base + QStringLiteral(".so")}) {
                const QString percorso = nome.dir().filePath(candidato);
                if (QFileInfo(percorso).isFile()) {
                    libreria = percorso;
                    break;
                }
            }
            if (libreria.isEmpty())
                continue;
            const QString destinazione = cartellaDellaLibreria(cartellaPostazione, d);
            // A module the workstation has already is brought up to the server's copy, so that a
            // new build installed on the server reaches every workstation.
            for (const QString& sorgente : {libreria, file.filePath()}) {
                const QString copia = QDir(destinazione).filePath(QFileInfo(sorgente).fileName());
                if (!QDir().mkpath(destinazione)) {
                    err << "Impossibile creare la cartella " << mostra(destinazione) << "\n";
                    continue;
                }
                switch (copyFile(sorgente, copia, true)) {
                case CopiaFile::Copiato: out << "Modulo del server copiato: " << mostra(copia) << "\n"; break;
                case CopiaFile::Aggiornato: out << "Modulo del server aggiornato: " << mostra(copia) << "\n"; break;
                case CopiaFile::Saltato: break;
                }
            }
        } catch (const data::ErroreModulo& e) {
            scriviMotivi(err, e.motivi());
        } catch (const std::runtime_error& e) {
            err << QString::fromStdString(e.what()) << "\n";
        }
    }
    out << Qt::flush;
    err << Qt::flush;
}

} // namespace velkora::admin
