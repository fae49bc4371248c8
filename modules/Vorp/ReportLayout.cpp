#include "ReportLayout.h"

#include <velkora/platform/IniFile.h>

#include <velkora/db/Query.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace vorp {

namespace {

constexpr int kDefaultWidth = 10;
constexpr int kDefaultDecimals = 2;
// The pixels of a window's columns that a portrait page holds in its width without crowding.
constexpr int kPortraitPixels = 1000;
// The most columns a layout may list.
constexpr int kMaxColumns = 500;

// The layout file of a report, or empty when there is none.
QString layoutFile(const QString& programFolder, const QString& name)
{
    // Only the last part of the name counts, so "..\..\x" cannot reach outside "Report".
    QString base = name.trimmed();
    base = base.mid(base.lastIndexOf(QRegularExpression(QStringLiteral("[\\\\/:]"))) + 1);
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return {};
    if (!base.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
        base += QLatin1String(".ini");
    const QDir folder(QDir(programFolder).filePath(QStringLiteral("Report")));
    // Windows programs wrote these names in any letter case: find the file regardless of it.
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files)) {
        if (info.fileName().compare(base, Qt::CaseInsensitive) == 0)
            return info.filePath();
    }
    return {};
}

int positive(const QString& text, int fallback, int low, int high)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= low && value <= high ? value : fallback;
}

} // namespace

ReportLayout ReportLayout::allColumns(const ReportTable& table)
{
    // Without a layout each column gets a share of the page after its longest text (caption
    // included), within limits: a code column stays narrow, a long note wraps instead of
    // taking the whole page.
    constexpr int kNarrowest = 4;
    constexpr int kWidest = 40;
    ReportLayout layout;
    std::vector<qsizetype> longest;
    for (const QString& caption : table.columns)
        longest.push_back(caption.size());
    table.forEachRow([&longest](const std::vector<QVariant>& row) {
        for (std::size_t i = 0; i < longest.size() && i < row.size(); ++i)
            longest[i] = std::max(longest[i], velkora::db::valueToText(row[i]).size());
        return true;
    });
    for (int i = 0; i < table.columns.size(); ++i) {
        const int width = static_cast<int>(
            std::clamp<qsizetype>(longest[static_cast<std::size_t>(i)], kNarrowest, kWidest));
        layout.columns.push_back({i, table.columns.at(i), width, false, kDefaultDecimals});
    }
    return layout;
}

namespace {

const velkora::kit::ColonnaVista* windowColumn(const std::vector<velkora::kit::ColonnaVista>& window,
                                               const QString& name)
{
    for (const velkora::kit::ColonnaVista& c : window) {
        if (c.colonna.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

} // namespace

ReportLayout ReportLayout::windowColumns(const ReportTable& table,
                                         const std::vector<velkora::kit::ColonnaVista>& window)
{
    ReportLayout layout;
    int shown = 0;
    for (const velkora::kit::ColonnaVista& v : window) {
        const int source = table.columnIndex(v.colonna);
        if (source < 0)
            continue;
        Column c;
        c.source = source;
        c.caption = v.titolo;
        // The window's widths in pixels, in proportion as shares of the page.
        c.width = std::max(1, v.larghezza);
        c.decimals = v.decimali;
        c.numeric = v.tipo == velkora::kit::ColonnaVista::Tipo::Numero;
        layout.columns.push_back(c);
        shown += c.width;
    }
    // A window wider than a portrait page's width of text prints across the page.
    layout.landscape = shown > kPortraitPixels;
    return layout;
}

ReportLayout ReportLayout::load(const QString& programFolder, const QString& name, const ReportTable& table,
                                const std::vector<velkora::kit::ColonnaVista>& window)
{
    const QString path = layoutFile(programFolder, name);
    if (path.isEmpty()) {
        ReportLayout layout = windowColumns(table, window);
        return layout.columns.empty() ? allColumns(table) : layout;
    }

    // Read once: a layout asks four keys for each of its columns.
    const velkora::platform::IniSnapshot ini(path);
    const QString general = QStringLiteral("Report");
    ReportLayout layout;
    layout.file = path;
    const QString orientation = ini.readString(general, QStringLiteral("Orientamento")).trimmed();
    layout.landscape = orientation.compare(QLatin1String("Orizzontale"), Qt::CaseInsensitive) == 0;

    const QStringList names =
        ini.readString(general, QStringLiteral("Colonne")).split(QRegularExpression(QStringLiteral("[,;]")));
    // No page holds more; a longer list is a damaged file, and printing it would take minutes.
    if (names.size() > kMaxColumns)
        throw std::runtime_error(QStringLiteral("Il layout di stampa %1 elenca %2 colonne: se ne "
                                                "possono stampare al massimo %3.")
                                     .arg(QDir::toNativeSeparators(path))
                                     .arg(names.size())
                                     .arg(kMaxColumns)
                                     .toStdString());
    for (const QString& raw : names) {
        const QString column = raw.trimmed();
        const int source = table.columnIndex(column);
        if (column.isEmpty() || source < 0)
            continue;
        // What the section does not name comes from the window that prints, when it shows the
        // column.
        const velkora::kit::ColonnaVista* shown = windowColumn(window, table.columns.at(source));
        Column c;
        c.source = source;
        c.caption = ini.readString(column, QStringLiteral("Titolo"), shown ? shown->titolo : table.columns.at(source));
        c.width = positive(ini.readString(column, QStringLiteral("Larghezza")), kDefaultWidth, 1, 1000);
        c.total = ini.readString(column, QStringLiteral("Totale")).trimmed() == QLatin1String("1");
        c.decimals = positive(ini.readString(column, QStringLiteral("Decimali")),
                              shown ? shown->decimali : kDefaultDecimals, 0, 9);
        c.numeric = shown && shown->tipo == velkora::kit::ColonnaVista::Tipo::Numero;
        layout.columns.push_back(c);
    }
    if (layout.columns.empty()) {
        const bool landscape = layout.landscape;
        layout = windowColumns(table, window);
        if (layout.columns.empty())
            layout = allColumns(table);
        layout.landscape = landscape;
        layout.file = path;
    }
    return layout;
}

} // namespace vorp
