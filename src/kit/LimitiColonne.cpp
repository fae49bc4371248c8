#include "LimitiColonne.h"

#include "Cifre.h"

#include <velkora/db/Decimal.h>
#include <velkora/db/Query.h>
#include <velkora/db/Transaction.h>

#include <limits>

namespace velkora::kit {

namespace {

// The engine's codes of the column types (RDB$FIELDS.RDB$FIELD_TYPE).
constexpr int kSmallint = 7;
constexpr int kInteger = 8;
constexpr int kBigint = 16;
constexpr int kChar = 14;
constexpr int kVarchar = 37;

QString plurale(int n, const char* uno, const char* molti)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? uno : molti));
}

} // namespace

QString LimiteColonna::descrizione() const
{
    switch (tipo) {
    case Tipo::Testo:
        return QStringLiteral("Al massimo ") + plurale(lunghezza, "carattere", "caratteri");
    case Tipo::Decimale:
        if (scala == 0)
            return QStringLiteral("Al massimo ") + plurale(cifreIntere(), "cifra", "cifre")
                   + QStringLiteral(", senza decimali");
        return QStringLiteral("Al massimo ") + plurale(cifreIntere(), "cifra intera", "cifre intere")
               + QStringLiteral(" e ") + plurale(scala, "decimale", "decimali");
    case Tipo::Intero:
        return QStringLiteral("Un numero intero senza decimali");
    case Tipo::Altro:
        break;
    }
    return {};
}

std::optional<QString> LimiteColonna::rifiuto(const QString& etichetta, const QVariant& valore) const
{
    if (valore.isNull())
        return std::nullopt;
    switch (tipo) {
    case Tipo::Testo:
        if (valore.toString().size() > lunghezza)
            return QStringLiteral("Il testo del campo \"%1\" è troppo lungo: sono ammessi al "
                                  "massimo %2.")
                .arg(etichetta, plurale(lunghezza, "carattere", "caratteri"));
        return std::nullopt;
    case Tipo::Decimale: {
        std::optional<db::Decimal> numero;
        if (valore.metaType() == QMetaType::fromType<db::Decimal>())
            numero = valore.value<db::Decimal>();
        else
            numero = db::Decimal::fromString(valore.toString());
        // More decimals than the column keeps are refused only when they are not zeros.
        const std::optional<db::Decimal> esatto = numero ? numero->rescaled(scala) : std::nullopt;
        const bool entra = esatto
                           && (esatto->integerPart() == 0
                               || cifre(grandezza(esatto->integerPart())) <= cifreIntere());
        if (entra)
            return std::nullopt;
        if (scala == 0)
            return QStringLiteral("Il valore del campo \"%1\" non entra nella colonna: sono "
                                  "ammesse al massimo %2, senza decimali.")
                .arg(etichetta, plurale(cifreIntere(), "cifra", "cifre"));
        return QStringLiteral("Il valore del campo \"%1\" non entra nella colonna: sono ammesse "
                              "al massimo %2 e %3.")
            .arg(etichetta, plurale(cifreIntere(), "cifra intera", "cifre intere"),
                 plurale(scala, "decimale", "decimali"));
    }
    case Tipo::Intero: {
        bool ok = false;
        const qint64 intero = valore.toLongLong(&ok);
        qint64 minimo = std::numeric_limits<qint64>::min();
        qint64 massimo = std::numeric_limits<qint64>::max();
        if (byte == 2) {
            minimo = std::numeric_limits<qint16>::min();
            massimo = std::numeric_limits<qint16>::max();
        } else if (byte == 4) {
            minimo = std::numeric_limits<qint32>::min();
            massimo = std::numeric_limits<qint32>::max();
        }
        if (ok && intero >= minimo && intero <= massimo)
            return std::nullopt;
        return QStringLiteral("Il valore del campo \"%1\" non entra nella colonna: sono ammessi "
                              "i numeri interi da %2 a %3.")
            .arg(etichetta)
            .arg(minimo)
            .arg(massimo);
    }
    case Tipo::Altro:
        break;
    }
    return std::nullopt;
}

QHash<QString, LimiteColonna> leggiLimitiColonne(db::Database& database, const QString& tabella)
{
    db::Transaction lettura(&database);
    db::Query query(&database, &lettura);
    query.add(QStringLiteral("SELECT TRIM(R.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
                             "F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE, "
                             "F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH"));
    query.add(QStringLiteral("FROM RDB$RELATION_FIELDS R"));
    query.add(QStringLiteral("JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE"));
    query.add(QStringLiteral("WHERE R.RDB$RELATION_NAME = :TABELLA"));
    query.setParam(QStringLiteral("TABELLA"), tabella.toUpper());
    query.open();
    QHash<QString, LimiteColonna> limiti;
    for (; !query.eof(); query.next()) {
        LimiteColonna l;
        const int tipo = static_cast<int>(query.asInteger(1));
        const int precisione = static_cast<int>(query.asInteger(2));
        const int scala = -static_cast<int>(query.asInteger(3));
        const int caratteri = static_cast<int>(query.asInteger(4));
        const int lunghezza = static_cast<int>(query.asInteger(5));
        if (tipo == kChar || tipo == kVarchar) {
            l.tipo = LimiteColonna::Tipo::Testo;
            // A column without a character set counts its bytes, which are its characters.
            l.lunghezza = caratteri > 0 ? caratteri : lunghezza;
        } else if (tipo == kSmallint || tipo == kInteger || tipo == kBigint) {
            l.byte = lunghezza;
            // NUMERIC and DECIMAL columns keep their precision; a plain integer has none.
            if (precisione > 0 || scala > 0) {
                l.tipo = LimiteColonna::Tipo::Decimale;
                l.precisione = precisione > 0 ? precisione : (tipo == kSmallint ? 4 : tipo == kInteger ? 9 : 18);
                l.scala = scala;
            } else {
                l.tipo = LimiteColonna::Tipo::Intero;
            }
        }
        limiti.insert(query.asString(0).toUpper(), l);
    }
    lettura.rollback();
    return limiti;
}

} // namespace velkora::kit
