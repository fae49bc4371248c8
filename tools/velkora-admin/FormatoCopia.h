#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <optional>
#include <stdexcept>

class QDir;
class QTextStream;

namespace velkora::db {
class DbError;
}

// The file format of the copy of an office ("velkora-admin backup", "ripristino"): see
// CopiaUfficio.h for its layout. Writing and reading it, and what both commands share.
namespace velkora::admin::copia {

inline const QByteArray kIntestazione = QByteArrayLiteral("VELKORA-COPIA 1\n");
inline constexpr char kDatabase = 'D';
inline constexpr char kFile = 'F';
inline constexpr char kFine = 'E';
inline constexpr int kHash = 32;
inline constexpr qsizetype kPezzo = 64 * 1024;
// A piece longer than this is not one the tool wrote: the copy is damaged.
inline constexpr quint32 kPezzoMassimo = 16 * 1024 * 1024;

// A failure the user reads: an Italian sentence, with the engine's text (when there is one) on
// the line after it.
struct Errore : std::runtime_error
{
    Errore(const QString& messaggio, const QString& dettaglio = QString())
        : std::runtime_error(messaggio.toStdString()), messaggio(messaggio), dettaglio(dettaglio)
    {
    }
    QString messaggio;
    QString dettaglio;
};

// A path as the user's system writes it.
QString mostra(const QString& percorso);
// A size in megabytes with the Italian decimal comma ("12,5 MB").
QString megabyte(qint64 byte);
// A 32-bit integer of the format, little-endian, and back.
QByteArray intero32(quint32 valore);
quint32 leggiIntero32(const QByteArray& b);
// A path below the folder as the copy names it: relative, "/" separators, no "." or ".."
// parts. Anything else read from a copy is refused: restoring it could write outside the folder.
bool percorsoSicuro(const QString& percorso);
// A path below the folder with "/" separators, as the copy names it.
QString relativo(const QDir& radice, const QString& assoluto);
// "Errore: ..." and the detail on the line after it.
void scriviErrore(QTextStream& err, const Errore& e);
// The database error of a copy or a restore in the user's words.
Errore erroreDatabase(const QString& cosa, const QString& percorso, const db::DbError& e);

// Writes a copy entry by entry, with the check sums of each and of the whole; throws Errore.
class Scrittore
{
public:
    explicit Scrittore(QFile& file) : m_file(file) { grezzo(kIntestazione); }

    // The entry's head is written with its first bytes, so an entry whose source fails before
    // giving any (an archive missing on the server) can be dropped with annulla().
    void inizia(char tipo, const QString& percorso);
    // True when nothing of the entry was written yet, and so nothing is now.
    bool annulla();
    void dati(const char* dati, qsizetype quanti);
    void chiudi();
    void fine();
    qint64 byteVoce() const { return m_byteVoce; }

private:
    void scriviTesta();
    void grezzo(const QByteArray& b);
    void scrivi(const QByteArray& b);

    QFile& m_file;
    QByteArray m_testa;
    QCryptographicHash m_tutto{QCryptographicHash::Sha256};
    QCryptographicHash m_voce{QCryptographicHash::Sha256};
    int m_voci = 0;
    qint64 m_byteVoce = 0;
};

// An entry of a copy: a database ('D') or a file ('F'), its path below the folder and its size.
struct Voce
{
    char tipo = 0;
    QString percorso;
    qint64 byte = 0;
};

// Reads a copy entry by entry, checking every check sum as it goes; a copy cut short or damaged
// anywhere throws Errore.
class Lettore
{
public:
    // Opens the copy and checks its heading; throws Errore.
    explicit Lettore(const QString& file);

    // The next entry, or nothing at the closing record (which is checked, with the end of the
    // file right after it).
    std::optional<Voce> prossima();

    // Up to `massimo` bytes of the current entry; 0 at its end, whose check sum is then checked.
    qsizetype dati(char* buffer, qsizetype massimo);

    // Reads the rest of the current entry, checking it.
    qint64 salta();

    qint64 posizione() const { return m_file.pos(); }
    qint64 dimensione() const { return m_file.size(); }

private:
    Errore danno(const QString& perche) const;
    QByteArray esatti(qint64 n) { return leggi(n, true); }
    QByteArray leggi(qint64 n, bool somma);

    QFile m_file;
    QCryptographicHash m_tutto{QCryptographicHash::Sha256};
    QCryptographicHash m_voce{QCryptographicHash::Sha256};
    qint64 m_restanti = 0;
    bool m_finita = true;
    int m_voci = 0;
};

// Progress of a long stream: a line every 64 MB.
class Avanzamento
{
public:
    explicit Avanzamento(QTextStream& out) : m_out(out) {}
    void aggiungi(qint64 byte);
    qint64 byte() const { return m_byte; }

private:
    static constexpr qint64 kPasso = 64 * 1024 * 1024;
    QTextStream& m_out;
    qint64 m_byte = 0;
    qint64 m_prossimo = kPasso;
};

} // namespace velkora::admin::copia
