#include "data/VociModulo.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "db/TransactionGuard.h"
#include "platform/DynamicLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>

namespace velkora::data {

namespace {

// A description is a few kilobytes; a much larger file is not one.
constexpr qint64 kDimensioneMassima = 1024 * 1024;

QString valore(const std::map<QString, QString>& chiavi, const char* nome)
{
    const auto it = chiavi.find(QString::fromLatin1(nome));
    return it == chiavi.end() ? QString() : it->second;
}

bool flag(const std::map<QString, QString>& chiavi, const char* nome, bool predefinito, QStringList& errori,
          const QString& sezione)
{
    const QString testo = valore(chiavi, nome);
    if (testo.isEmpty())
        return predefinito;
    if (testo == QLatin1String("1"))
        return true;
    if (testo == QLatin1String("0"))
        return false;
    errori << QStringLiteral("[%1]: %2 vale 0 o 1, non \"%3\"").arg(sezione, QString::fromLatin1(nome), testo);
    return predefinito;
}

// The library's name as a menu item stores it: a file of the program folder or of a folder below
// it ("Articoli.dll", "moduli\Articoli.dll").
bool nomeLibreriaAccettabile(const QString& nome)
{
    if (nome.isEmpty() || nome.contains(QLatin1Char(':')) || nome.startsWith(QLatin1Char('/'))
        || nome.startsWith(QLatin1Char('\\')))
        return false;
    const QStringList parti = QString(nome).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (const QString& parte : parti) {
        if (parte.isEmpty() || parte == QLatin1String(".") || parte == QLatin1String(".."))
            return false;
    }
    return true;
}

QString descrivi(const VoceModulo& v)
{
    QStringList parti{v.programma};
    parti << v.percorso << v.testo;
    return parti.join(QStringLiteral(" > "));
}

// The rows of one program that the installing reads and writes.
class Menu
{
public:
    Menu(db::Database& database, db::Transaction& transazione)
        : m_database(database)
        , m_transazione(transazione)
    {
    }

    // The program's number; nothing when it does not exist.
    std::optional<qint32> programma(const QString& nome)
    {
        bool numero = false;
        const qint32 codice = nome.toInt(&numero);
        db::Query q(&m_database, &m_transazione);
        if (numero) {
            q.add(QStringLiteral("SELECT CODICE FROM PROGRAMMI WHERE CODICE = :CODICE"));
            q.setParam(QStringLiteral("CODICE"), codice);
        } else {
            q.add(QStringLiteral("SELECT CODICE FROM PROGRAMMI WHERE UPPER(TRIM(DESCRIZIONE)) = UPPER(:NOME)"));
            q.setParam(QStringLiteral("NOME"), nome.trimmed());
        }
        q.open();
        if (q.isEmpty())
            return std::nullopt;
        return static_cast<qint32>(q.asInteger(0));
    }

    // Adds a program in every project; its number.
    qint32 nuovoProgramma(const QString& nome, const QString& icona)
    {
        const qint32 codice = massimo(QStringLiteral("SELECT MAX(CODICE) FROM PROGRAMMI")) / 10 * 10 + 10;
        esegui(QStringLiteral("INSERT INTO PROGRAMMI (CODICE, DESCRIZIONE, ICONA) VALUES (:CODICE, :NOME, :ICONA)"),
               {{QStringLiteral("CODICE"), codice}, {QStringLiteral("NOME"), nome.trimmed()},
                {QStringLiteral("ICONA"), icona}});
        esegui(QStringLiteral("INSERT INTO DETTPROGETTI (PROGETTO, PROGRAMMA) "
                              "SELECT DISTINCT PROGETTO, :CODICE FROM DETTPROGETTI"),
               {{QStringLiteral("CODICE"), codice}});
        return codice;
    }

    struct Riga
    {
        qint32 menu = 0;
        int livello = 0;
    };

    // The row with this caption below the parent (nothing: the menu bar) whose function is the
    // given one (null: no function, a submenu or a separator).
    std::optional<qint32> riga(qint32 programma, std::optional<qint32> padre, const QString& testo,
                               const std::optional<QString>& funzione)
    {
        db::Query q(&m_database, &m_transazione);
        q.add(QStringLiteral("SELECT MENU FROM DETTMENU WHERE PROGRAMMA = :PROGRAMMA"));
        q.add(padre ? QStringLiteral("AND MENUPREC = :PADRE") : QStringLiteral("AND MENUPREC IS NULL"));
        q.add(QStringLiteral("AND DESCRIZIONE = :TESTO"));
        q.add(funzione ? QStringLiteral("AND FUNZIONE = :FUNZIONE") : QStringLiteral("AND FUNZIONE IS NULL"));
        q.add(QStringLiteral("ORDER BY MENU DESC"));
        q.setParam(QStringLiteral("PROGRAMMA"), programma);
        if (padre)
            q.setParam(QStringLiteral("PADRE"), *padre);
        q.setParam(QStringLiteral("TESTO"), testo);
        if (funzione)
            q.setParam(QStringLiteral("FUNZIONE"), *funzione);
        q.open();
        if (q.isEmpty())
            return std::nullopt;
        return static_cast<qint32>(q.asInteger(0));
    }

    // Any row with this caption below the parent.
    bool esisteTesto(qint32 programma, std::optional<qint32> padre, const QString& testo)
    {
        return conta(programma, padre, &testo) > 0;
    }

    int figli(qint32 programma, qint32 padre) { return conta(programma, padre, nullptr); }

    bool codiceUsato(qint32 programma, qint32 codice)
    {
        db::Query q(&m_database, &m_transazione);
        q.add(QStringLiteral("SELECT 1 FROM DETTMENU WHERE PROGRAMMA = :PROGRAMMA AND MENU = :MENU"));
        q.setParam(QStringLiteral("PROGRAMMA"), programma);
        q.setParam(QStringLiteral("MENU"), codice);
        q.open();
        return !q.isEmpty();
    }

    qint32 prossimoCodice(qint32 programma)
    {
        return massimo(QStringLiteral("SELECT MAX(MENU) FROM DETTMENU WHERE PROGRAMMA = %1").arg(programma)) + 1;
    }

    void aggiungi(qint32 programma, qint32 codice, int livello, std::optional<qint32> padre,
                  const VoceModulo& v, const QString& libreria)
    {
        const bool conFunzione = !v.funzione.isEmpty();
        esegui(QStringLiteral("INSERT INTO DETTMENU (PROGRAMMA, MENU, LIVELLOMENU, MENUPREC, VISIBILE, "
                              "DESCRIZIONE, VOCERAPIDA, DLL, FUNZIONE, LIVELLO2VERSIONE, PARAMETRIBLOB) "
                              "VALUES (:PROGRAMMA, :MENU, :LIVELLO, :PADRE, :VISIBILE, :TESTO, :RAPIDA, "
                              ":DLL, :FUNZIONE, :VERSIONE2, :PARAMETRI)"),
               {{QStringLiteral("PROGRAMMA"), programma},
                {QStringLiteral("MENU"), codice},
                {QStringLiteral("LIVELLO"), livello},
                {QStringLiteral("PADRE"), padre ? QVariant(*padre) : QVariant()},
                {QStringLiteral("VISIBILE"), v.visibile ? QStringLiteral("1") : QStringLiteral("0")},
                {QStringLiteral("TESTO"), v.testo},
                {QStringLiteral("RAPIDA"), v.tipo == VoceModulo::Tipo::Rapida ? QStringLiteral("1") : QStringLiteral("0")},
                {QStringLiteral("DLL"), conFunzione ? QVariant(libreria) : QVariant()},
                {QStringLiteral("FUNZIONE"), conFunzione ? QVariant(v.funzione) : QVariant()},
                {QStringLiteral("VERSIONE2"), v.versione2 ? QStringLiteral("1") : QStringLiteral("0")},
                {QStringLiteral("PARAMETRI"), v.parametri.isEmpty() ? QVariant() : QVariant(v.parametri)}});
    }

    void togli(qint32 programma, qint32 codice)
    {
        esegui(QStringLiteral("DELETE FROM DETTMENU WHERE PROGRAMMA = :PROGRAMMA AND MENU = :MENU"),
               {{QStringLiteral("PROGRAMMA"), programma}, {QStringLiteral("MENU"), codice}});
    }

    // The separators below the parent, newest number first.
    std::vector<qint32> separatori(qint32 programma, std::optional<qint32> padre)
    {
        db::Query q(&m_database, &m_transazione);
        q.add(QStringLiteral("SELECT MENU FROM DETTMENU WHERE PROGRAMMA = :PROGRAMMA"));
        q.add(padre ? QStringLiteral("AND MENUPREC = :PADRE") : QStringLiteral("AND MENUPREC IS NULL"));
        q.add(QStringLiteral("AND DESCRIZIONE = '-' AND FUNZIONE IS NULL ORDER BY MENU DESC"));
        q.setParam(QStringLiteral("PROGRAMMA"), programma);
        if (padre)
            q.setParam(QStringLiteral("PADRE"), *padre);
        q.open();
        std::vector<qint32> codici;
        for (q.first(); !q.eof(); q.next())
            codici.push_back(static_cast<qint32>(q.asInteger(0)));
        return codici;
    }

private:
    int conta(qint32 programma, std::optional<qint32> padre, const QString* testo)
    {
        db::Query q(&m_database, &m_transazione);
        q.add(QStringLiteral("SELECT COUNT(*) FROM DETTMENU WHERE PROGRAMMA = :PROGRAMMA"));
        q.add(padre ? QStringLiteral("AND MENUPREC = :PADRE") : QStringLiteral("AND MENUPREC IS NULL"));
        if (testo)
            q.add(QStringLiteral("AND DESCRIZIONE = :TESTO"));
        q.setParam(QStringLiteral("PROGRAMMA"), programma);
        if (padre)
            q.setParam(QStringLiteral("PADRE"), *padre);
        if (testo)
            q.setParam(QStringLiteral("TESTO"), *testo);
        q.open();
        return static_cast<int>(q.asInteger(0));
    }

    qint32 massimo(const QString& sql)
    {
        db::Query q(&m_database, &m_transazione);
        q.add(sql);
        q.open();
        return q.isEmpty() || q.isNull(0) ? 0 : static_cast<qint32>(q.asInteger(0));
    }

    void esegui(const QString& sql, const std::vector<std::pair<QString, QVariant>>& parametri)
    {
        db::Query q(&m_database, &m_transazione);
        q.add(sql);
        for (const auto& [nome, valore] : parametri)
            q.setParam(nome, valore);
        q.execSql();
    }

    db::Database& m_database;
    db::Transaction& m_transazione;
};

} // namespace

ErroreModulo::ErroreModulo(const QStringList& motivi)
    : std::runtime_error(motivi.join(QLatin1Char('\n')).toStdString())
    , m_motivi(motivi)
{
}

QStringList DescrizioneModulo::funzioni() const
{
    QStringList nomi;
    for (const VoceModulo& v : voci) {
        if (!v.funzione.isEmpty() && !nomi.contains(v.funzione))
            nomi << v.funzione;
    }
    return nomi;
}

QString fileDescrizione(const QString& fileLibreria)
{
    const QFileInfo info(fileLibreria);
    QString base = info.fileName();
    for (const char* coda : {".so", ".dll"}) {
        if (base.endsWith(QLatin1String(coda), Qt::CaseInsensitive))
            base.chop(static_cast<int>(qstrlen(coda)));
    }
    QStringList nomi{base};
    if (base.startsWith(QLatin1String("lib")))
        nomi.prepend(base.mid(3));
    for (const QString& nome : nomi) {
        const QString file = info.dir().filePath(nome + QStringLiteral(".voci"));
        if (QFileInfo(file).isFile())
            return file;
    }
    return {};
}

DescrizioneModulo leggiDescrizioneModulo(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kDimensioneMassima)
        throw ErroreModulo({QStringLiteral("Impossibile leggere la descrizione del modulo %1").arg(QDir::toNativeSeparators(file))});
    QStringList errori;
    // The sections in file order, each with its keys (names without regard to case).
    std::vector<std::pair<QString, std::map<QString, QString>>> sezioni;
    int numero = 0;
    for (const QByteArray& grezza : f.readAll().split('\n')) {
        ++numero;
        const QString riga = QString::fromUtf8(grezza).trimmed();
        if (riga.isEmpty() || riga.startsWith(QLatin1Char(';')) || riga.startsWith(QLatin1Char('#')))
            continue;
        if (riga.startsWith(QLatin1Char('[')) && riga.endsWith(QLatin1Char(']'))) {
            sezioni.emplace_back(riga.mid(1, riga.size() - 2).trimmed(), std::map<QString, QString>{});
            continue;
        }
        const qsizetype uguale = riga.indexOf(QLatin1Char('='));
        if (uguale <= 0 || sezioni.empty()) {
            errori << QStringLiteral("riga %1: attesa \"[sezione]\" o \"chiave=valore\"").arg(numero);
            continue;
        }
        sezioni.back().second[riga.left(uguale).trimmed().toLower()] = riga.mid(uguale + 1).trimmed();
    }

    DescrizioneModulo d;
    for (const auto& [nome, chiavi] : sezioni) {
        if (nome.compare(QLatin1String("Modulo"), Qt::CaseInsensitive) == 0) {
            d.libreria = valore(chiavi, "libreria");
            continue;
        }
        VoceModulo v;
        v.sezione = nome;
        v.programma = valore(chiavi, "programma");
        for (const QString& parte : valore(chiavi, "percorso").split(QLatin1Char('>'), Qt::SkipEmptyParts)) {
            if (!parte.trimmed().isEmpty())
                v.percorso << parte.trimmed();
        }
        v.testo = valore(chiavi, "testo");
        v.funzione = valore(chiavi, "funzione");
        v.parametri = valore(chiavi, "parametri");
        v.icona = valore(chiavi, "icona");
        v.visibile = flag(chiavi, "visibile", true, errori, nome);
        v.versione2 = flag(chiavi, "versione2", false, errori, nome);
        const QString tipo = valore(chiavi, "tipo").toLower();
        if (tipo.isEmpty())
            v.tipo = v.funzione.isEmpty() ? VoceModulo::Tipo::Menu : VoceModulo::Tipo::Voce;
        else if (tipo == QLatin1String("voce"))
            v.tipo = VoceModulo::Tipo::Voce;
        else if (tipo == QLatin1String("rapida"))
            v.tipo = VoceModulo::Tipo::Rapida;
        else if (tipo == QLatin1String("menu"))
            v.tipo = VoceModulo::Tipo::Menu;
        else if (tipo == QLatin1String("separatore"))
            v.tipo = VoceModulo::Tipo::Separatore;
        else
            errori << QStringLiteral("[%1]: tipo \"%2\" sconosciuto (voce, rapida, menu, separatore)").arg(nome, tipo);
        if (v.tipo == VoceModulo::Tipo::Separatore && v.testo.isEmpty())
            v.testo = QStringLiteral("-");
        const QString codice = valore(chiavi, "codice");
        if (!codice.isEmpty()) {
            bool ok = false;
            const qint32 n = codice.toInt(&ok);
            if (!ok || n <= 0)
                errori << QStringLiteral("[%1]: il codice \"%2\" non è un numero positivo").arg(nome, codice);
            else
                v.codice = n;
        }
        if (v.programma.isEmpty())
            errori << QStringLiteral("[%1]: manca il programma").arg(nome);
        if (v.testo.isEmpty())
            errori << QStringLiteral("[%1]: manca il testo della voce").arg(nome);
        const bool vuoleFunzione = v.tipo == VoceModulo::Tipo::Voce || v.tipo == VoceModulo::Tipo::Rapida;
        if (vuoleFunzione && v.funzione.isEmpty())
            errori << QStringLiteral("[%1]: manca la funzione della voce").arg(nome);
        if (!vuoleFunzione && !v.funzione.isEmpty())
            errori << QStringLiteral("[%1]: un menu o un separatore non chiama funzioni").arg(nome);
        static const QRegularExpression identificatore(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!v.funzione.isEmpty() && !identificatore.match(v.funzione).hasMatch())
            errori << QStringLiteral("[%1]: \"%2\" non è il nome di una funzione esportata").arg(nome, v.funzione);
        d.voci.push_back(std::move(v));
    }
    if (!nomeLibreriaAccettabile(d.libreria))
        errori << (d.libreria.isEmpty()
                       ? QStringLiteral("manca \"Libreria=\" nella sezione [Modulo]")
                       : QStringLiteral("la libreria \"%1\" non è un file della cartella del programma")
                             .arg(d.libreria));
    if (d.voci.empty())
        errori << QStringLiteral("la descrizione non contiene voci");
    if (!errori.isEmpty()) {
        errori.prepend(QStringLiteral("La descrizione del modulo %1 non è valida:").arg(QDir::toNativeSeparators(file)));
        throw ErroreModulo(errori);
    }
    return d;
}

QStringList controllaLibreria(const DescrizioneModulo& descrizione, const QString& cartella)
{
    const platform::DynamicLibrary::Handle libreria = platform::DynamicLibrary::load(descrizione.libreria, cartella);
    if (!libreria)
        return {QStringLiteral("La libreria %1 non si carica dalla cartella %2 (il motivo è scritto sopra)")
                    .arg(descrizione.libreria, QDir::toNativeSeparators(cartella))};
    QStringList errori;
    for (const QString& funzione : descrizione.funzioni()) {
        if (!platform::DynamicLibrary::function(libreria, funzione))
            errori << QStringLiteral("La libreria %1 non esporta la funzione %2").arg(descrizione.libreria, funzione);
    }
    return errori;
}

QStringList installaVoci(db::Database& database, const DescrizioneModulo& descrizione)
{
    db::Transaction transazione(&database);
    db::TransactionGuard guardia(transazione);
    guardia.start();
    Menu menu(database, transazione);
    QStringList fatto;
    QStringList conflitti;
    for (const VoceModulo& v : descrizione.voci) {
        std::optional<qint32> programma = menu.programma(v.programma);
        if (!programma) {
            bool numero = false;
            v.programma.toInt(&numero);
            if (numero) {
                conflitti << QStringLiteral("[%1]: il programma %2 non esiste").arg(v.sezione, v.programma);
                continue;
            }
            programma = menu.nuovoProgramma(v.programma, v.icona);
            fatto << QStringLiteral("Programma aggiunto: %1 (%2)").arg(v.programma).arg(*programma);
        }
        // The submenus of the path, added where missing.
        std::optional<qint32> padre;
        int livello = 0;
        for (const QString& parte : v.percorso) {
            std::optional<qint32> sotto = menu.riga(*programma, padre, parte, std::nullopt);
            if (!sotto) {
                VoceModulo nuovo;
                nuovo.testo = parte;
                nuovo.tipo = VoceModulo::Tipo::Menu;
                sotto = menu.prossimoCodice(*programma);
                menu.aggiungi(*programma, *sotto, livello, padre, nuovo, descrizione.libreria);
                fatto << QStringLiteral("Menu aggiunto: %1").arg(parte);
            }
            padre = sotto;
            ++livello;
        }
        if (v.tipo == VoceModulo::Tipo::Menu && menu.riga(*programma, padre, v.testo, std::nullopt))
            continue; // the submenu is there already: the module's rows go below it
        if (v.tipo != VoceModulo::Tipo::Separatore && v.tipo != VoceModulo::Tipo::Menu
            && menu.esisteTesto(*programma, padre, v.testo)) {
            conflitti << QStringLiteral("[%1]: esiste già la voce %2").arg(v.sezione, descrivi(v));
            continue;
        }
        if (v.codice && menu.codiceUsato(*programma, *v.codice)) {
            conflitti << QStringLiteral("[%1]: il numero di menu %2 del programma %3 è già usato")
                             .arg(v.sezione)
                             .arg(*v.codice)
                             .arg(v.programma);
            continue;
        }
        const qint32 codice = v.codice ? *v.codice : menu.prossimoCodice(*programma);
        menu.aggiungi(*programma, codice, livello, padre, v, descrizione.libreria);
        fatto << QStringLiteral("Voce aggiunta: %1").arg(descrivi(v));
    }
    if (!conflitti.isEmpty()) {
        conflitti.prepend(QStringLiteral("Le voci del modulo %1 non sono state aggiunte:").arg(descrizione.libreria));
        throw ErroreModulo(conflitti);
    }
    guardia.commit();
    return fatto;
}

QStringList rimuoviVoci(db::Database& database, const DescrizioneModulo& descrizione)
{
    db::Transaction transazione(&database);
    db::TransactionGuard guardia(transazione);
    guardia.start();
    Menu menu(database, transazione);
    QStringList fatto;
    // Last added, first removed: the rows of a submenu go before the submenu.
    for (auto it = descrizione.voci.rbegin(); it != descrizione.voci.rend(); ++it) {
        const VoceModulo& v = *it;
        const std::optional<qint32> programma = menu.programma(v.programma);
        if (!programma)
            continue;
        std::optional<qint32> padre;
        bool trovato = true;
        for (const QString& parte : v.percorso) {
            padre = menu.riga(*programma, padre, parte, std::nullopt);
            if (!padre) {
                trovato = false;
                break;
            }
        }
        if (!trovato)
            continue;
        std::optional<qint32> codice;
        if (v.tipo == VoceModulo::Tipo::Separatore) {
            const std::vector<qint32> separatori = menu.separatori(*programma, padre);
            if (v.codice && std::find(separatori.begin(), separatori.end(), *v.codice) != separatori.end())
                codice = v.codice;
            else if (!v.codice && !separatori.empty())
                codice = separatori.front();
        } else if (v.tipo == VoceModulo::Tipo::Menu) {
            codice = menu.riga(*programma, padre, v.testo, std::nullopt);
            if (codice && menu.figli(*programma, *codice) > 0)
                codice.reset();
        } else {
            codice = menu.riga(*programma, padre, v.testo, v.funzione);
        }
        if (!codice)
            continue;
        menu.togli(*programma, *codice);
        fatto << QStringLiteral("Voce tolta: %1").arg(descrivi(v));
        // The submenus of the path that are left empty go with it.
        QStringList percorso = v.percorso;
        while (!percorso.isEmpty()) {
            const QString ultimo = percorso.takeLast();
            std::optional<qint32> sopra;
            for (const QString& parte : percorso)
                sopra = menu.riga(*programma, sopra, parte, std::nullopt);
            const std::optional<qint32> sottomenu = menu.riga(*programma, sopra, ultimo, std::nullopt);
            if (!sottomenu || menu.figli(*programma, *sottomenu) > 0)
                break;
            menu.togli(*programma, *sottomenu);
            fatto << QStringLiteral("Menu tolto: %1").arg(ultimo);
        }
    }
    guardia.commit();
    return fatto;
}

} // namespace velkora::data
