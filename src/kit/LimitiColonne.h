#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

namespace velkora::db {
class Database;
}

namespace velkora::kit {

// What a column of the database can hold, as the database itself describes it.
struct LimiteColonna
{
    enum class Tipo
    {
        Testo,    // CHAR, VARCHAR: at most `lunghezza` characters
        Intero,   // SMALLINT, INTEGER, BIGINT without decimals
        Decimale, // NUMERIC, DECIMAL: `precisione` digits, `scala` of them decimals
        Altro     // dates, floating point, blobs: not limited here
    };
    Tipo tipo = Tipo::Altro;
    int lunghezza = 0;
    int precisione = 0;
    int scala = 0;
    // The bytes the engine keeps an integer or amount in (2, 4 or 8): its range.
    int byte = 0;

    // Integer digits the column takes: its precision less its decimals.
    int cifreIntere() const { return precisione - scala; }
    // The limit in words, as a field's tooltip says it: "Al massimo 11 cifre intere e 4
    // decimali", "Al massimo 80 caratteri"; empty for a column without limits.
    QString descrizione() const;
    // Why the value does not fit the column, naming the field by its caption; nothing when it
    // fits. An amount is checked on its exact digits, a text on its characters.
    std::optional<QString> rifiuto(const QString& etichetta, const QVariant& valore) const;
};

// The limits of every column of a table, by column name in upper case, read in one statement
// from the database's system tables in a short transaction of its own. Throws db::DbError when
// it cannot be read.
QHash<QString, LimiteColonna> leggiLimitiColonne(db::Database& database, const QString& tabella);

} // namespace velkora::kit
