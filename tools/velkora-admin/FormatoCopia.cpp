#include "FormatoCopia.h"

#include "db/DbError.h"

#include <QDir>
#include <QLocale>
#include <QTextStream>

#include <cstring>
#include <utility>
#include <vector>

namespace velkora::admin::copia {

QString mostra(const QString& percorso)
{
    return QDir::toNativeSeparators(percorso);
}

QString megabyte(qint64 byte)
{
    return QLocale(QLocale::Italian).toString(byte / (1024.0 * 1024.0), 'f', 1) +
           QStringLiteral(" MB");
}

QByteArray intero32(quint32 valore)
{
    QByteArray b(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((valore >> (8 * i)) & 0xff);
    return b;
}

quint32 leggiIntero32(const QByteArray& b)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b.at(i));
    return v;
}

bool percorsoSicuro(const QString& percorso)
{
    if (percorso.isEmpty() || percorso.startsWith(QLatin1Char('/')) ||
        percorso.contains(QLatin1Char('\\')) || percorso.contains(QLatin1Char(':')) ||
        percorso.contains(QChar(0)))
        return false;
    const QStringList parti = percorso.split(QLatin1Char('/'));
    for (const QString& parte : parti) {
        if (parte.isEmpty() || parte == QLatin1String(".") || parte == QLatin1String(".."))
            return false;
    }
    return true;
}

QString relativo(const QDir& radice, const QString& assoluto)
{
    return QDir::fromNativeSeparators(radice.relativeFilePath(assoluto));
}

void scriviErrore(QTextStream& err, const Errore& e)
{
    err << "Errore: " << e.messaggio << "\n";
    if (!e.dettaglio.isEmpty())
        err << e.dettaglio << "\n";
    err << Qt::flush;
}

Errore erroreDatabase(const QString& cosa, const QString& percorso, const db::DbError& e)
{
    if (e.fileProblem() == db::DbError::FileProblem::InUse)
        return Errore(QStringLiteral("Il database %1 è aperto da un programma di questa macchina: "
                                     "chiuderlo, o far lavorare la cartella attraverso un server "
                                     "(user/dati.ini con \"Nome Server\"), e riprovare")
                          .arg(mostra(percorso)),
                      e.message());
    return Errore(cosa.arg(mostra(percorso)), e.message());
}

void Scrittore::inizia(char tipo, const QString& percorso)
{
    const QByteArray nome = percorso.toUtf8();
    m_testa = QByteArray(1, tipo);
    m_testa += static_cast<char>(nome.size() & 0xff);
    m_testa += static_cast<char>((nome.size() >> 8) & 0xff);
    m_testa += nome;
    m_voce.reset();
    m_byteVoce = 0;
}

bool Scrittore::annulla()
{
    if (m_testa.isEmpty())
        return false;
    m_testa.clear();
    return true;
}

void Scrittore::dati(const char* dati, qsizetype quanti)
{
    if (quanti <= 0)
        return;
    scriviTesta();
    grezzo(intero32(static_cast<quint32>(quanti)));
    grezzo(QByteArray::fromRawData(dati, quanti));
    m_voce.addData(QByteArrayView(dati, quanti));
    m_byteVoce += quanti;
}

void Scrittore::chiudi()
{
    scriviTesta();
    grezzo(intero32(0));
    grezzo(m_voce.result());
    ++m_voci;
}

void Scrittore::fine()
{
    grezzo(QByteArray(1, kFine) + intero32(static_cast<quint32>(m_voci)));
    scrivi(m_tutto.result());
    if (!m_file.flush())
        throw Errore(QStringLiteral("Impossibile scrivere il file %1").arg(mostra(m_file.fileName())),
                     m_file.errorString());
}

void Scrittore::scriviTesta()
{
    if (!m_testa.isEmpty())
        grezzo(std::exchange(m_testa, QByteArray()));
}

void Scrittore::grezzo(const QByteArray& b)
{
    m_tutto.addData(b);
    scrivi(b);
}

void Scrittore::scrivi(const QByteArray& b)
{
    if (m_file.write(b) != b.size())
        throw Errore(QStringLiteral("Impossibile scrivere il file %1").arg(mostra(m_file.fileName())),
                     m_file.errorString());
}

Lettore::Lettore(const QString& file)
    : m_file(file)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw Errore(QStringLiteral("Impossibile leggere la copia %1").arg(mostra(file)),
                     m_file.errorString());
    if (esatti(kIntestazione.size()) != kIntestazione)
        throw danno(QStringLiteral("non è una copia di velkora-admin"));
}

std::optional<Voce> Lettore::prossima()
{
    const char tipo = esatti(1).at(0);
    if (tipo == kFine) {
        const quint32 voci = leggiIntero32(esatti(4));
        const QByteArray atteso = m_tutto.result();
        if (leggi(kHash, false) != atteso)
            throw danno(QStringLiteral("la somma di controllo finale non corrisponde"));
        if (voci != static_cast<quint32>(m_voci))
            throw danno(QStringLiteral("il numero delle voci non corrisponde"));
        if (!m_file.atEnd())
            throw danno(QStringLiteral("dati in più dopo la fine"));
        return std::nullopt;
    }
    if (tipo != kDatabase && tipo != kFile)
        throw danno(QStringLiteral("voce di tipo sconosciuto"));
    const QByteArray lunghezza = esatti(2);
    const int n = static_cast<unsigned char>(lunghezza.at(0)) |
                  (static_cast<unsigned char>(lunghezza.at(1)) << 8);
    const QString percorso = QString::fromUtf8(esatti(n));
    if (!percorsoSicuro(percorso))
        throw danno(QStringLiteral("percorso non accettabile: %1").arg(percorso));
    m_voce.reset();
    m_restanti = 0;
    m_finita = false;
    ++m_voci;
    return Voce{tipo, percorso, 0};
}

qsizetype Lettore::dati(char* buffer, qsizetype massimo)
{
    if (m_finita)
        return 0;
    if (m_restanti == 0) {
        m_restanti = leggiIntero32(esatti(4));
        if (m_restanti > kPezzoMassimo)
            throw danno(QStringLiteral("lunghezza di un blocco non valida"));
        if (m_restanti == 0) {
            const QByteArray atteso = m_voce.result();
            if (esatti(kHash) != atteso)
                throw danno(QStringLiteral("la somma di controllo di una voce non corrisponde"));
            m_finita = true;
            return 0;
        }
    }
    const QByteArray b = esatti(std::min<qint64>(massimo, m_restanti));
    memcpy(buffer, b.constData(), static_cast<size_t>(b.size()));
    m_voce.addData(b);
    m_restanti -= b.size();
    return b.size();
}

qint64 Lettore::salta()
{
    std::vector<char> buffer(kPezzo);
    qint64 totale = 0;
    while (const qsizetype n = dati(buffer.data(), kPezzo))
        totale += n;
    return totale;
}

Errore Lettore::danno(const QString& perche) const
{
    return Errore(QStringLiteral("La copia %1 è danneggiata o incompleta (%2)")
                      .arg(mostra(m_file.fileName()), perche));
}

QByteArray Lettore::leggi(qint64 n, bool somma)
{
    const QByteArray b = m_file.read(n);
    if (b.size() != n)
        throw danno(QStringLiteral("il file finisce prima del previsto"));
    if (somma)
        m_tutto.addData(b);
    return b;
}

void Avanzamento::aggiungi(qint64 byte)
{
    m_byte += byte;
    if (m_byte >= m_prossimo) {
        m_out << "    " << megabyte(m_byte) << "...\n" << Qt::flush;
        m_prossimo += kPasso;
    }
}

} // namespace velkora::admin::copia
