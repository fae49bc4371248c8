// What a field of the kit accepts comes from the database's own description of its column: read
// from the system tables of a real database, and each limit checked on values just inside and
// just outside it, amounts on their exact digits.
#include "db/Database.h"
#include "db/Decimal.h"
#include "support/TestDatabase.h"

#include "kit/LimitiColonne.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velkora;
using kit::LimiteColonna;

namespace {

class LimitiColonneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cartella.isValid());
        test::attach(database, test::copyTemplate(cartella.filePath(QStringLiteral("prova.fdb"))));
        test::exec(database, QStringLiteral(
                                 "CREATE TABLE MISURE (NOME VARCHAR(40), SIGLA CHAR(2), "
                                 "GRANDE NUMERIC(18,4), ALIQUOTA NUMERIC(5,2), PREZZO NUMERIC(15,4), "
                                 "PEZZI DECIMAL(9,0), CODICE INTEGER, PICCOLO SMALLINT, "
                                 "ENORME BIGINT, GIORNO DATE, MISURA DOUBLE PRECISION)"));
    }
    void TearDown() override { database.detach(); }

    QTemporaryDir cartella;
    db::Database database;
};

TEST_F(LimitiColonneTest, TheColumnsAreReadAsTheDatabaseDescribesThem)
{
    struct Caso
    {
        const char* colonna;
        LimiteColonna::Tipo tipo;
        int lunghezza;
        int precisione;
        int scala;
        const char* descrizione;
    };
    using T = LimiteColonna::Tipo;
    const Caso casi[] = {
        {"NOME", T::Testo, 40, 0, 0, "Al massimo 40 caratteri"},
        {"SIGLA", T::Testo, 2, 0, 0, "Al massimo 2 caratteri"},
        {"GRANDE", T::Decimale, 0, 18, 4, "Al massimo 14 cifre intere e 4 decimali"},
        {"ALIQUOTA", T::Decimale, 0, 5, 2, "Al massimo 3 cifre intere e 2 decimali"},
        {"PREZZO", T::Decimale, 0, 15, 4, "Al massimo 11 cifre intere e 4 decimali"},
        {"PEZZI", T::Decimale, 0, 9, 0, "Al massimo 9 cifre, senza decimali"},
        {"CODICE", T::Intero, 0, 0, 0, "Un numero intero senza decimali"},
        {"PICCOLO", T::Intero, 0, 0, 0, "Un numero intero senza decimali"},
        {"ENORME", T::Intero, 0, 0, 0, "Un numero intero senza decimali"},
        {"GIORNO", T::Altro, 0, 0, 0, ""},
        {"MISURA", T::Altro, 0, 0, 0, ""},
    };
    // The table's name as a module writes it, in any case.
    const QHash<QString, LimiteColonna> limiti = kit::leggiLimitiColonne(database, QStringLiteral("misure"));
    ASSERT_EQ(limiti.size(), static_cast<qsizetype>(std::size(casi)));
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.colonna);
        ASSERT_TRUE(limiti.contains(QString::fromLatin1(c.colonna)));
        const LimiteColonna l = limiti.value(QString::fromLatin1(c.colonna));
        EXPECT_EQ(l.tipo, c.tipo);
        EXPECT_EQ(l.lunghezza, c.lunghezza);
        EXPECT_EQ(l.precisione, c.precisione);
        EXPECT_EQ(l.scala, c.scala);
        EXPECT_EQ(l.descrizione().toStdString(), c.descrizione);
    }
    EXPECT_TRUE(kit::leggiLimitiColonne(database, QStringLiteral("NESSUNA")).isEmpty());
}

TEST_F(LimitiColonneTest, AValueThatDoesNotFitIsRefusedNamingTheFieldAndItsLimit)
{
    const QHash<QString, LimiteColonna> limiti = kit::leggiLimitiColonne(database, QStringLiteral("MISURE"));
    auto decimale = [](const char* testo) {
        return QVariant::fromValue(*db::Decimal::fromString(QString::fromLatin1(testo)));
    };
    const QString troppiCaratteri =
        QStringLiteral("Il testo del campo \"Nome\" è troppo lungo: sono ammessi al massimo 40 caratteri.");
    const QString aliquota = QStringLiteral("Il valore del campo \"Nome\" non entra nella colonna: "
                                            "sono ammesse al massimo 3 cifre intere e 2 decimali.");
    const QString grande = QStringLiteral("Il valore del campo \"Nome\" non entra nella colonna: "
                                          "sono ammesse al massimo 14 cifre intere e 4 decimali.");
    const QString pezzi = QStringLiteral("Il valore del campo \"Nome\" non entra nella colonna: "
                                         "sono ammesse al massimo 9 cifre, senza decimali.");
    const QString codice = QStringLiteral("Il valore del campo \"Nome\" non entra nella colonna: sono "
                                          "ammessi i numeri interi da -2147483648 a 2147483647.");
    const QString piccolo = QStringLiteral("Il valore del campo \"Nome\" non entra nella colonna: sono "
                                           "ammessi i numeri interi da -32768 a 32767.");
    struct Caso
    {
        const char* colonna;
        QVariant valore;
        QString rifiuto; // empty when the value fits
    };
    const Caso casi[] = {
        {"NOME", QString(40, QChar(u'è')), {}},
        {"NOME", QString(41, QLatin1Char('a')), troppiCaratteri},
        {"NOME", QVariant(), {}},
        {"ALIQUOTA", decimale("999.99"), {}},
        {"ALIQUOTA", decimale("-999.99"), {}},
        {"ALIQUOTA", decimale("1000"), aliquota},
        {"ALIQUOTA", decimale("0.001"), aliquota},
        {"ALIQUOTA", decimale("22.000"), {}}, // zeros beyond the scale lose nothing
        {"ALIQUOTA", QStringLiteral("22,5"), {}},
        {"ALIQUOTA", QStringLiteral("1234"), aliquota},
        {"GRANDE", decimale("99999999999999.9999"), {}},
        {"GRANDE", decimale("-99999999999999.9999"), {}},
        {"GRANDE", decimale("100000000000000"), grande},
        {"GRANDE", decimale("123456789012345.5"), grande},
        {"PEZZI", decimale("999999999"), {}},
        {"PEZZI", decimale("1000000000"), pezzi},
        {"PEZZI", decimale("1.5"), pezzi},
        {"CODICE", QVariant(qint64(2147483647)), {}},
        {"CODICE", QVariant(qint64(2147483648)), codice},
        {"CODICE", QVariant(qint64(-2147483648LL)), {}},
        {"PICCOLO", QVariant(32767), {}},
        {"PICCOLO", QVariant(-32769), piccolo},
        {"GIORNO", QVariant(QDate(2024, 1, 1)), {}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.colonna) + " " + c.valore.toString().toStdString());
        const std::optional<QString> rifiuto =
            limiti.value(QString::fromLatin1(c.colonna)).rifiuto(QStringLiteral("Nome"), c.valore);
        EXPECT_EQ(rifiuto.value_or(QString()).toStdString(), c.rifiuto.toStdString());
    }
}

} // namespace
