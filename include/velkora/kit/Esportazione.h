#pragma once

// Lists written for a spreadsheet: CSV as an Italian spreadsheet opens it with a double click,
// and XLSX workbooks with numbers, dates and texts each in their own kind of cell.

#include <velkora/kit/ColonneVista.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace velkora::kit {

// The bytes of a CSV file: UTF-8 with its byte-order mark (so accented letters survive in every
// spreadsheet), fields separated by semicolons (the Italian list separator, since the comma is
// the decimal separator), lines ended by CR LF, a field quoted when it holds a semicolon, a
// quote, a line break or leading or trailing spaces, its quotes doubled. A field that a
// spreadsheet would take for a formula (it begins with "=", "+", "-", "@", a tab or a carriage
// return) gets an apostrophe in front, so that it shows as the text it is: every column counts
// as text here. The cells are written as given: amounts should already have the decimal comma.
QByteArray testoCsv(const QStringList& intestazioni, const std::vector<QStringList>& righe);

// Writes testoCsv() to the file, replacing it whole or leaving it as it was: false, with the
// system's reason in `errore`, when it cannot be written.
bool scriviCsv(const QString& file, const QStringList& intestazioni,
               const std::vector<QStringList>& righe, QString* errore);

// A column of a list written with its kind (the columns a window shows): a number column's
// cells are numbers (an exact db::Decimal amount, an integer or a double), a date column's are
// QDate or QDateTime, a text column's anything shown as text. A null cell is written empty.
using ColonnaEsportazione = ColonnaVista;

using RigaEsportazione = std::vector<QVariant>;

// Told after each stretch of rows how many of all were written; false stops the export.
using AvanzamentoEsportazione = std::function<bool(qsizetype fatte, qsizetype totale)>;

enum class EsitoEsportazione
{
    Scritto,
    Annullato, // stopped by the progress: the file is as it was before
    Errore     // not written: the file is as it was before, the reason in `errore`
};

// The rows of an export read a stretch at a time while they are written, so that the memory an
// export takes does not grow with its rows (a list of a million rows is read through a cursor).
// `prossime` gives the next stretch into `righe` (cleared first) and answers true; no rows once
// every row was given. It answers false when the rows could not be read: the source has then said
// why, and the export stops as if cancelled. `totale` is the number of rows expected, for the
// progress only (0 when not known).
struct SorgenteEsportazione
{
    qsizetype totale = 0;
    std::function<bool(std::vector<RigaEsportazione>& righe)> prossime;
};

// The CSV of typed columns, as testoCsv() above; an amount with the decimal comma and every
// decimal of its value, a date as dd/MM/yyyy. A number column's fields are never given the
// apostrophe ("-12,50" stays a number).
QByteArray testoCsv(const std::vector<ColonnaEsportazione>& colonne,
                    const std::vector<RigaEsportazione>& righe,
                    const AvanzamentoEsportazione& avanzamento = {}, bool* annullato = nullptr);
EsitoEsportazione scriviCsv(const QString& file, const std::vector<ColonnaEsportazione>& colonne,
                            const std::vector<RigaEsportazione>& righe, QString* errore,
                            const AvanzamentoEsportazione& avanzamento = {});
// The same, the rows read from the source as they are written: each stretch goes to the file at
// once. Annullato also when the source could not read its rows.
EsitoEsportazione scriviCsv(const QString& file, const std::vector<ColonnaEsportazione>& colonne,
                            SorgenteEsportazione& righe, QString* errore,
                            const AvanzamentoEsportazione& avanzamento = {});

// An XLSX workbook of one sheet named after `foglio`: the captions as a bold heading row kept in
// sight (the first row frozen), the columns as wide as in the window. An amount is a number
// shown with its column's decimals when a spreadsheet number keeps all its digits (15
// significant digits at most), otherwise text with the decimal comma, so that nothing is
// rounded; an integer likewise; a date is a date; text is always text, never a formula. The file
// is replaced whole or left as it was.
EsitoEsportazione scriviXlsx(const QString& file, const QString& foglio,
                             const std::vector<ColonnaEsportazione>& colonne,
                             const std::vector<RigaEsportazione>& righe, QString* errore,
                             const AvanzamentoEsportazione& avanzamento = {});
// The same, the rows read from the source as they are written: the workbook is written row by
// row to its temporary files (libxlsxwriter's constant memory mode), so its memory stays flat.
// Annullato also when the source could not read its rows.
EsitoEsportazione scriviXlsx(const QString& file, const QString& foglio,
                             const std::vector<ColonnaEsportazione>& colonne,
                             SorgenteEsportazione& righe, QString* errore,
                             const AvanzamentoEsportazione& avanzamento = {});

} // namespace velkora::kit
