// The customer list at 1,000, 200,000 and 1,000,000 customers, each figure beside its floor
// measured in the same run:
// - OpenCustomerList: from the call of the module's entry point (as a menu click makes it, with
//   the user database held by the start program) to the window shown with its first rows
//   painted; floor FloorFirstScreenful: attaching the user database and the archive, reading the
//   first screenful with the raw client, a grid showing it, painted.
// - CtrlEnd: Ctrl+End in the grid to the last rows painted; floor FloorLastPage: the raw client
//   reading the last screenful (the reversed order) on an open attachment.
// - SearchKeystroke (a key whose matches fill the screen) and RareSearchKeystroke (a word in one
//   row of all): the key typed into the search to the rows found painted; floor FloorSearch and
//   FloorRareSearch: the raw client running the same statement on an open attachment.
// - ListMemory: the process's peak of resident memory while a list opens, goes to the end,
//   scrolls and searches (peak_rss_kb; the peak is counted again from before the window opens),
//   and what the list still holds at the end (rss_growth_kb, embedded including the engine's
//   page cache), at every size: the 1,000-row figures are the floor of the others.
// - ExportCsv and ExportXlsx: Esporta of the whole list into a CSV file or a workbook, from the
//   click to the file written (embedded, 1,000 and 200,000 customers), with the process's peak
//   of resident memory counted again from just before the click (peak_rss_kb) and how far it
//   rose above what the process held then (peak_growth_kb); floor FloorExport: the raw client
//   reading the same rows through one cursor and writing them as text lines, the same counters.
//   The export's memory stays flat when its growth at 200,000 rows is that at 1,000. The
//   counter max_stall_ms is the longest the window's event loop waited for a turn meanwhile.
// - PrintPdf: Stampa of the whole list, its preview saved as a PDF file, with the same counters;
//   the preview draws only the page looked at. PrintPreview: the same in its steps, each with
//   its own peak growth and longest stall: the preview opening with its first page drawn, going
//   to the last page and back, and the PDF saved (also at 1,000,000 rows; the 1,000-row
//   figures are the floor of flatness). ReportPdf: the print library's report of the list's selection handed over not
//   opened (walked through a cursor, a page's rows at a time) written to a PDF without the
//   preview. Floor of all three: FloorExport.
// - KeystrokeBurstStall: the longest gap between turns of the window's event loop while ten keys
//   are typed 30 ms apart into the search of the largest list and the last search is answered
//   (counter max_stall_ms); floor IdleStall: the same gap over as long a time with no key.
//
// Measured on three links when the test server answers (VELKORA_TEST_SERVER, as the other
// benchmarks): embedded, tcp (the server on loopback: the program folder's "dati.ini" and the
// archive folder's name the server, as on a workstation) and rtt10ms (the relay of DelayRelay.h
// adding 5 ms each way), where the counter round_trips gives the client's round trips.
//
// The archives are filled once by the engine itself (an executable block) into template files
// kept under /tmp/velkora-bench-elenco, and copied for each run.

#include "Anagrafica.h"
#include "ReportDocument.h"
#include "DelayRelay.h"
#include "data/SchemaInstaller.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/QueryDataSet.h"
#include "db/Transaction.h"
#include "kit/SelezioneElenco.h"
#include "platform/DynamicLibrary.h"
#include "platform/Environment.h"
#include "doubles/RecordingMessageService.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <tuple>

using namespace velkora;

namespace {

platform::RecordingMessageService g_messages;
platform::DynamicLibrary::Handle g_library = nullptr;

// One way of reaching the program folder's databases.
struct Link
{
    // The program folder: the one made in-process, or a copy whose "dati.ini" files name the
    // server or the relay.
    QString folder;
    // How the floors attach the archive: its path, or "server:path".
    QString archive;
    bench::DelayRelay* relay = nullptr;
};

void attach(db::Database& d, const QString& path)
{
    d.setDatabaseName(path);
    d.params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=quillbark");
    d.attach();
}

void exec(db::Database& d, const QString& sql)
{
    db::Transaction t(&d);
    db::Query q(&d, &t);
    q.add(sql);
    q.execSql();
    t.commit();
}

// The archive of `clienti` customers, filled by the engine in one executable block: made once
// and kept, since a million rows take a while.
QString archivioModello(int clienti)
{
    const QString cartella = QStringLiteral("/tmp/velkora-bench-elenco");
    QDir().mkpath(cartella);
    const QString modello = cartella + QStringLiteral("/ditta-%1.fdb").arg(clienti);
    if (QFile::exists(modello))
        return modello;
    const QString parziale = modello + QStringLiteral(".parziale");
    QFile::remove(parziale);
    data::SchemaInstaller::createDatabase(parziale, data::SchemaInstaller::dittaSchemaSql());
    db::Database d;
    attach(d, parziale);
    // Names in the reverse order of the keys, so the list's order is not the table's; the
    // accented letters as the archive holds them (Windows-1252 bytes).
    exec(d, QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                "INSERT INTO CLIENTI (CODICE, RAGIONESOCIALE, INDIRIZZO, CAP, CITTA, PROVINCIA, "
                "PARTITAIVA, TELEFONO, EMAIL, NOTE) VALUES (:I + 1, "
                "'Cliente ' || LPAD(%1 - :I, 7, '0') || ' Citt' || ASCII_CHAR(224) || "
                "' di Forl' || ASCII_CHAR(236) || ' S.r.l.', 'Via Roma ' || :I, '47121', "
                "'Forl' || ASCII_CHAR(236), 'FC', CAST(10000000000 + :I AS VARCHAR(11)), "
                "'0543 ' || :I, 'cliente' || :I || '@example.it', "
                "'Note del cliente numero ' || :I); I = I + 1; END END")
                .arg(clienti));
    exec(d, QStringLiteral("SET GENERATOR CODICECLIENTICOUNTER TO %1").arg(clienti));
    d.detach();
    QFile::rename(parziale, modello);
    return modello;
}

void makeFolder(const QString& folder, int clienti)
{
    data::SchemaInstaller::initFolder(folder, false);
    QDir(folder).mkpath(QStringLiteral("Archivi/Rossi"));
    const QString archivio = folder + QStringLiteral("Archivi/Rossi/ditta.fdb");
    if (!QFile::copy(archivioModello(clienti), archivio))
        throw std::runtime_error("cannot copy the archive");
    QFile(archivio).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                   | QFile::WriteGroup);
    db::Database d;
    attach(d, folder + QStringLiteral("user/user.fdb"));
    exec(d, QStringLiteral("INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (1, 'Mario "
                           "Rossi', 'ROSSI SRL')"));
    exec(d, QStringLiteral(
                "INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                "VALUES (1, 'ROSSI SRL', 'ArchivioDitta', 'Archivi\\Rossi\\ditta.fdb', 1)"));
    d.detach();
}

QWidget* finestra()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("TClientiForm"))
            return w;
    return nullptr;
}

long long roundTrips(const Link& link)
{
    return link.relay ? link.relay->roundTrips() : 0;
}

void BM_OpenCustomerList(benchmark::State& state, const Link* link)
{
    using Entry = void (*)(std::int32_t, std::int32_t);
    auto entry = reinterpret_cast<Entry>(
        platform::DynamicLibrary::function(g_library, QStringLiteral("ShowClientiFormX")));
    platform::Environment::process() = platform::Environment(link->folder, &g_messages);
    // The start program keeps the user database attached, as it does in the office.
    db::Database programma;
    attach(programma, link->archive.left(link->archive.indexOf(QStringLiteral("Archivi/"))) +
                          QStringLiteral("user/user.fdb"));
    int rows = 0;
    long long turns = 0;
    for (auto _ : state) {
        const long long before = roundTrips(*link);
        entry(1, 0);
        QWidget* w = finestra();
        if (!w) {
            state.SkipWithError("the window did not open");
            break;
        }
        // The first rows painted (the rows read later in the background are not waited for).
        w->repaint();
        rows = w->findChild<QTableView*>(QStringLiteral("Griglia"))->model()->rowCount();
        turns = roundTrips(*link) - before;
        state.PauseTiming();
        delete w;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    if (link->relay)
        state.counters["round_trips"] = static_cast<double>(turns);
}

void BM_FloorFirstScreenful(benchmark::State& state, const Link* link)
{
    // The start program keeps the user database attached, as for the window.
    db::Database programma;
    attach(programma, link->archive.left(link->archive.indexOf(QStringLiteral("Archivi/"))) +
                          QStringLiteral("user/user.fdb"));
    long long turns = 0;
    for (auto _ : state) {
        const long long before = roundTrips(*link);
        // What the window's data form attaches: the user database and the archive.
        db::Database utenti;
        attach(utenti, link->archive.left(link->archive.indexOf(QStringLiteral("Archivi/"))) +
                           QStringLiteral("user/user.fdb"));
        db::Database d;
        attach(d, link->archive);
        db::Transaction t(&d);
        db::Query q(&d, &t);
        q.add(QStringLiteral("SELECT FIRST 100 * FROM CLIENTI ORDER BY RAGIONESOCIALE, CODICE"));
        q.open();
        // A grid showing them, painted.
        QStandardItemModel righe(q.recordCount(), q.fieldCount());
        for (int r = 0; r < q.recordCount(); ++r, q.next())
            for (int c = 0; c < q.fieldCount(); ++c)
                righe.setItem(r, c, new QStandardItem(q.asString(c)));
        QTableView griglia;
        griglia.setModel(&righe);
        griglia.resize(980, 600);
        griglia.show();
        griglia.repaint();
        t.rollback();
        turns = roundTrips(*link) - before;
    }
    if (link->relay)
        state.counters["round_trips"] = static_cast<double>(turns);
}

// The user database path of a link (the start program keeps it attached, as in the office).
QString userDatabase(const Link& link)
{
    return link.archive.left(link.archive.indexOf(QStringLiteral("Archivi/")))
           + QStringLiteral("user/user.fdb");
}

// The customer window opened as the menu opens it; null (the benchmark told) when it did not.
QWidget* apri(benchmark::State& state, const Link* link)
{
    using Entry = void (*)(std::int32_t, std::int32_t);
    auto entry = reinterpret_cast<Entry>(
        platform::DynamicLibrary::function(g_library, QStringLiteral("ShowClientiFormX")));
    platform::Environment::process() = platform::Environment(link->folder, &g_messages);
    entry(1, 0);
    QWidget* w = finestra();
    if (!w)
        state.SkipWithError("the window did not open");
    else
        w->repaint();
    return w;
}

void chiudi(QWidget* w)
{
    delete w;
    QApplication::processEvents();
}

QTableView* griglia(QWidget* w)
{
    return w->findChild<QTableView*>(QStringLiteral("Griglia"));
}

QLineEdit* cerca(QWidget* w)
{
    return w->findChild<QLineEdit*>(QStringLiteral("EditCerca"));
}

void premi(QWidget* dove, int tasto, Qt::KeyboardModifiers modificatori = Qt::NoModifier,
           const QString& testo = QString())
{
    QKeyEvent giu(QEvent::KeyPress, tasto, modificatori, testo);
    QApplication::sendEvent(dove, &giu);
    QKeyEvent su(QEvent::KeyRelease, tasto, modificatori, testo);
    QApplication::sendEvent(dove, &su);
}

// Until the search running has given its rows (the count may follow later).
bool attendiRicerca(QWidget* w)
{
    auto* conteggio = w->findChild<QLabel*>(QStringLiteral("LabelConteggio"));
    QElapsedTimer tempo;
    tempo.start();
    // Sleeping until an event comes (the answer is one), not spinning: a spinning loop would
    // take a core from the search it waits for.
    QTimer sveglia;
    sveglia.start(50);
    while (conteggio->text() == QStringLiteral("Ricerca in corso...")) {
        if (tempo.elapsed() > 600000)
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The resident memory of the process now ("VmRSS") or at its peak ("VmHWM"), in KB.
long long memoria(const QByteArray& voce = QByteArrayLiteral("VmRSS:"))
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& riga : status.readAll().split('\n')) {
        if (riga.startsWith(voce))
            return riga.mid(voce.size()).trimmed().split(' ').front().toLongLong();
    }
    return 0;
}

// The process's peak starts again from what it holds now (Linux: "5" to clear_refs).
void azzeraPicco()
{
    QFile riferimenti(QStringLiteral("/proc/self/clear_refs"));
    if (riferimenti.open(QIODevice::WriteOnly))
        riferimenti.write("5");
}

// The raw client's rows shown in a grid and painted: what any window showing them pays.
void mostraRighe(QTableView& griglia, const std::vector<std::vector<QVariant>>& righe)
{
    QStandardItemModel modello(static_cast<int>(righe.size()),
                               righe.empty() ? 0 : static_cast<int>(righe.front().size()));
    for (size_t r = 0; r < righe.size(); ++r)
        for (size_t c = 0; c < righe[r].size(); ++c)
            modello.setItem(static_cast<int>(r), static_cast<int>(c),
                            new QStandardItem(righe[r][c].toString()));
    griglia.setModel(&modello);
    griglia.repaint();
    griglia.setModel(nullptr);
}

void BM_CtrlEnd(benchmark::State& state, const Link* link)
{
    db::Database programma;
    attach(programma, userDatabase(*link));
    QWidget* w = apri(state, link);
    if (!w)
        return;
    QTableView* g = griglia(w);
    g->setFocus();
    QString ultima;
    for (auto _ : state) {
        premi(g, Qt::Key_End, Qt::ControlModifier);
        w->repaint();
        state.PauseTiming();
        ultima = g->currentIndex().siblingAtColumn(1).data().toString();
        premi(g, Qt::Key_Home, Qt::ControlModifier);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    // The last name of the list, as the raw client reads it.
    db::Database d;
    attach(d, link->archive);
    db::Transaction t(&d);
    db::Query q(&d, &t);
    q.add(QStringLiteral("SELECT FIRST 1 RAGIONESOCIALE FROM CLIENTI ORDER BY RAGIONESOCIALE DESC, "
                         "CODICE DESC"));
    q.open();
    if (ultima != q.asString(0))
        state.SkipWithError(("Ctrl+End did not reach the last row: " + ultima.toStdString()).c_str());
    t.rollback();
    chiudi(w);
}

void BM_FloorLastPage(benchmark::State& state, const Link* link)
{
    db::Database d;
    attach(d, link->archive);
    db::Transaction t(&d);
    QTableView g;
    g.resize(980, 600);
    g.show();
    long long turns = 0;
    for (auto _ : state) {
        const long long before = roundTrips(*link);
        db::Query q(&d, &t);
        q.add(QStringLiteral(
            "SELECT FIRST 100 * FROM CLIENTI ORDER BY RAGIONESOCIALE DESC, CODICE DESC"));
        q.open();
        mostraRighe(g, q.takeRows());
        turns = roundTrips(*link) - before;
    }
    t.rollback();
    if (link->relay)
        state.counters["round_trips"] = static_cast<double>(turns);
}

// One key typed into the search: the last letter of `parola`, the rest typed before and
// answered outside the time.
void BM_SearchKeystroke(benchmark::State& state, const Link* link, const QString& parola)
{
    db::Database programma;
    attach(programma, userDatabase(*link));
    QWidget* w = apri(state, link);
    if (!w)
        return;
    QLineEdit* campo = cerca(w);
    int righe = 0;
    for (auto _ : state) {
        state.PauseTiming();
        campo->setText(parola.chopped(1));
        attendiRicerca(w);
        QApplication::processEvents();
        state.ResumeTiming();
        premi(campo, Qt::Key_unknown, Qt::NoModifier, parola.right(1));
        if (!attendiRicerca(w)) {
            state.SkipWithError("the search did not answer");
            break;
        }
        w->repaint();
        righe = griglia(w)->model()->rowCount();
    }
    state.counters["rows"] = righe;
    chiudi(w);
}

// The raw client running the same statement on an open attachment, its rows painted.
void BM_FloorSearch(benchmark::State& state, const Link* link, const QString& parola)
{
    const kit::SelezioneElenco selezione(anagrafi::clienti());
    db::Database d;
    attach(d, link->archive);
    db::Transaction t(&d);
    t.params() = {QStringLiteral("isc_tpb_read"), QStringLiteral("isc_tpb_read_committed"),
                  QStringLiteral("isc_tpb_rec_version"), QStringLiteral("isc_tpb_nowait")};
    auto leggi = [&] {
        const kit::SelezioneElenco::Istruzione istruzione =
            selezione.pagina(kit::paroleRicerca(parola), nullptr, false, 101);
        db::Query q(&d, &t);
        q.setSql(istruzione.righe);
        for (const auto& [nome, valore] : istruzione.parametri)
            q.setParam(nome, valore);
        q.open();
        return q.takeRows();
    };
    // A server without the international module: the window compares another way, the floor too.
    try {
        leggi();
    } catch (const db::DbError& e) {
        if (!selezione.adatta(e))
            throw;
    }
    QTableView g;
    g.resize(980, 600);
    g.show();
    int righe = 0;
    for (auto _ : state) {
        std::vector<std::vector<QVariant>> lette = leggi();
        righe = static_cast<int>(lette.size());
        mostraRighe(g, lette);
    }
    t.rollback();
    state.counters["rows"] = righe;
}

// What the list takes: the process's peak of resident memory while the window opened, went to
// the end, scrolled down twenty pages and searched (the peak counted again from before the
// window opened), and how much of it stays until the window closes.
void BM_ListMemory(benchmark::State& state, const Link* link)
{
    db::Database programma;
    attach(programma, userDatabase(*link));
    long long crescita = 0;
    long long picco = 0;
    for (auto _ : state) {
        QApplication::processEvents();
        azzeraPicco();
        const long long prima = memoria();
        QWidget* w = apri(state, link);
        if (!w)
            return;
        QTableView* g = griglia(w);
        premi(g, Qt::Key_End, Qt::ControlModifier);
        premi(g, Qt::Key_Home, Qt::ControlModifier);
        for (int pagina = 0; pagina < 20; ++pagina) {
            g->scrollToBottom();
            QApplication::processEvents();
            w->repaint();
        }
        cerca(w)->setText(QStringLiteral("cliente forli"));
        attendiRicerca(w);
        w->repaint();
        crescita = memoria() - prima;
        picco = memoria(QByteArrayLiteral("VmHWM:"));
        chiudi(w);
    }
    state.counters["rss_growth_kb"] = static_cast<double>(crescita);
    state.counters["peak_rss_kb"] = static_cast<double>(picco);
}

// A button that writes the whole list to a file (Esporta as CSV or workbook by the file's
// ending; Stampa with its preview saved as a PDF): the time from the click to the file written,
// the peak of resident memory counted from just before the click, and the longest the window's
// event loop waited for a turn meanwhile.
void BM_File(benchmark::State& state, const Link* link, const QString& pulsante,
             const QString& estensione)
{
    db::Database programma;
    attach(programma, userDatabase(*link));
    QWidget* w = apri(state, link);
    if (!w)
        return;
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("clienti.") + estensione);
    const bool stampa = pulsante == QLatin1String("ButtonStampa");
    auto* bottone = w->findChild<QPushButton*>(pulsante);
    long long crescita = 0;
    long long picco = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(file);
        QApplication::processEvents();
        g_messages.clear();
        if (stampa) {
            g_messages.onNextDialog([](QDialog& anteprima) {
                if (QAction* salva = anteprima.findChild<QAction*>(QStringLiteral("SalvaPdf")))
                    salva->trigger();
                return int(QDialog::Rejected);
            });
        }
        g_messages.chooseFileNext(file);
        if (!stampa)
            g_messages.answerNext(false); // the file is not opened afterwards
        azzeraPicco();
        const long long prima = memoria();
        QElapsedTimer giro;
        qint64 fermo = 0;
        QTimer battito;
        battito.setInterval(1);
        QObject::connect(&battito, &QTimer::timeout, [&] { fermo = std::max(fermo, giro.restart()); });
        battito.start();
        giro.start();
        state.ResumeTiming();
        bottone->click();
        state.PauseTiming();
        fermo = std::max(fermo, giro.elapsed());
        battito.stop();
        state.counters["max_stall_ms"] = static_cast<double>(fermo);
        picco = memoria(QByteArrayLiteral("VmHWM:"));
        crescita = picco - prima;
        // The export asks whether to open the file; the print says nothing.
        if (!QFile::exists(file) || g_messages.boxes().size() != (stampa ? 0u : 1u)) {
            state.SkipWithError("the list was not written");
            break;
        }
        state.counters["file_kb"] = static_cast<double>(QFileInfo(file).size() / 1024);
        state.ResumeTiming();
    }
    state.counters["peak_rss_kb"] = static_cast<double>(picco);
    state.counters["peak_growth_kb"] = static_cast<double>(crescita);
    chiudi(w);
}

// Stampa of the whole list in three steps, each with the peak of resident memory counted again
// from just before it (how far it rose above what the process held then) and the longest the
// window's event loop waited for a turn meanwhile: the preview opening with its first page
// drawn (open_*), going to the last page, back one and to the first (paging_*, with the time
// to the last page drawn), and its PDF saved through "Salva PDF" (pdf_*).
void BM_PrintPreview(benchmark::State& state, const Link* link)
{
    db::Database programma;
    attach(programma, userDatabase(*link));
    QWidget* w = apri(state, link);
    if (!w)
        return;
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("clienti.pdf"));
    auto* bottone = w->findChild<QPushButton*>(QStringLiteral("ButtonStampa"));
    QElapsedTimer giro;
    qint64 fermo = 0;
    QTimer battito;
    battito.setInterval(1);
    QObject::connect(&battito, &QTimer::timeout, [&] { fermo = std::max(fermo, giro.restart()); });
    long long prima = 0;
    // The figures of a step: the peak of memory since `prima`, the longest stall since it began.
    auto passo = [&](const char* nome) {
        fermo = std::max(fermo, giro.elapsed());
        state.counters[std::string(nome) + "_peak_growth_kb"] =
            static_cast<double>(memoria(QByteArrayLiteral("VmHWM:")) - prima);
        state.counters[std::string(nome) + "_max_stall_ms"] = static_cast<double>(fermo);
        azzeraPicco();
        prima = memoria();
        fermo = 0;
        giro.restart();
    };
    int pagine = 0;
    for (auto _ : state) {
        QFile::remove(file);
        QApplication::processEvents();
        g_messages.clear();
        bool girate = false;
        g_messages.onNextDialog([&](QDialog& anteprima) {
            // The first page is drawn once the events of the opening are handled.
            QApplication::processEvents();
            QApplication::processEvents();
            passo("open");
            auto* numero = anteprima.findChild<QSpinBox*>(QStringLiteral("NumeroPagina"));
            if (!numero)
                return int(QDialog::Rejected);
            pagine = numero->maximum();
            QElapsedTimer ultima;
            ultima.start();
            for (const char* azione : {"UltimaPagina", "PaginaPrecedente", "PrimaPagina"}) {
                if (QAction* a = anteprima.findChild<QAction*>(QString::fromLatin1(azione)))
                    a->trigger();
                QApplication::processEvents();
                QApplication::processEvents();
                if (ultima.isValid()) {
                    state.counters["last_page_ms"] = static_cast<double>(ultima.elapsed());
                    ultima.invalidate();
                }
            }
            girate = numero->value() == 1;
            passo("paging");
            if (QAction* salva = anteprima.findChild<QAction*>(QStringLiteral("SalvaPdf")))
                salva->trigger();
            passo("pdf");
            return int(QDialog::Rejected);
        });
        g_messages.chooseFileNext(file);
        azzeraPicco();
        prima = memoria();
        fermo = 0;
        battito.start();
        giro.start();
        bottone->click();
        battito.stop();
        if (!girate || !QFile::exists(file) || !g_messages.boxes().empty()) {
            state.SkipWithError("the preview did not page or the list was not written");
            break;
        }
        state.counters["file_kb"] = static_cast<double>(QFileInfo(file).size() / 1024);
    }
    state.counters["pages"] = pagine;
    chiudi(w);
}

// The report of the whole list as the print library makes it from the selection handed over not
// opened, written to a PDF file: the time, and the peak of resident memory from before it.
void BM_ReportPdf(benchmark::State& state, const Link* link)
{
    const kit::SelezioneElenco selezione(anagrafi::clienti());
    db::Database d;
    attach(d, link->archive);
    db::Transaction t(&d);
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("clienti.pdf"));
    long long crescita = 0;
    long long picco = 0;
    int pagine = 0;
    for (auto _ : state) {
        state.PauseTiming();
        azzeraPicco();
        const long long prima = memoria();
        state.ResumeTiming();
        db::QueryDataSet righe(&d, &t);
        const kit::SelezioneElenco::Istruzione istruzione = selezione.tutte({});
        righe.setSql(istruzione.righe);
        const vorp::ReportTable tabella = vorp::ReportTable::fromDataSet(righe);
        const vorp::ReportDocument documento(tabella, vorp::ReportLayout::allColumns(tabella),
                                             {QStringLiteral("Clienti"), QString(), QDate(2025, 1, 2)});
        if (!documento.writePdf(file, &pagine)) {
            state.SkipWithError("the report was not written");
            break;
        }
        state.PauseTiming();
        picco = memoria(QByteArrayLiteral("VmHWM:"));
        crescita = picco - prima;
        state.ResumeTiming();
    }
    t.rollback();
    state.counters["pages"] = pagine;
    state.counters["peak_rss_kb"] = static_cast<double>(picco);
    state.counters["peak_growth_kb"] = static_cast<double>(crescita);
}

// The floor of an export: the raw client reading the list's rows in its order through one
// cursor, a thousand at a time, each written at once as a line of text.
void BM_FloorExport(benchmark::State& state, const Link* link)
{
    db::Database d;
    attach(d, link->archive);
    QTemporaryDir cartella;
    long long crescita = 0;
    long long picco = 0;
    for (auto _ : state) {
        state.PauseTiming();
        azzeraPicco();
        const long long prima = memoria();
        state.ResumeTiming();
        QFile file(cartella.filePath(QStringLiteral("clienti.txt")));
        file.open(QIODevice::WriteOnly);
        db::Transaction t(&d);
        db::Query q(&d, &t);
        q.add(QStringLiteral("SELECT * FROM CLIENTI ORDER BY RAGIONESOCIALE, CODICE"));
        q.openPartial(1000);
        std::vector<std::vector<QVariant>> righe = q.takeRowsSoFar();
        while (!righe.empty()) {
            QString testo;
            for (const std::vector<QVariant>& riga : righe) {
                for (const QVariant& v : riga)
                    testo += db::valueToText(v) + QLatin1Char(';');
                testo += QStringLiteral("\r\n");
            }
            file.write(testo.toUtf8());
            righe = q.fetchMore(1000);
        }
        t.rollback();
        file.close();
        state.PauseTiming();
        picco = memoria(QByteArrayLiteral("VmHWM:"));
        crescita = picco - prima;
        state.ResumeTiming();
    }
    state.counters["peak_rss_kb"] = static_cast<double>(picco);
    state.counters["peak_growth_kb"] = static_cast<double>(crescita);
}

// The longest gap between turns of the window's event loop while `tasti` keys are typed 30 ms
// apart into the search (none for the floor), until the last search has answered.
void BM_Stall(benchmark::State& state, const Link* link, bool tasti)
{
    db::Database programma;
    attach(programma, userDatabase(*link));
    QWidget* w = apri(state, link);
    if (!w)
        return;
    QLineEdit* campo = cerca(w);
    // A word of one row of all, typed a key at a time: every key a new search of the table.
    const QString parola = QStringLiteral("10000012345");
    double peggiore = 0;
    qint64 tastoPiuLungo = 0;
    for (auto _ : state) {
        campo->clear();
        QApplication::processEvents();
        QElapsedTimer giro;
        giro.start();
        qint64 massimo = 0;
        QTimer battito;
        battito.setInterval(1);
        QObject::connect(&battito, &QTimer::timeout, [&] {
            massimo = std::max(massimo, giro.restart());
        });
        battito.start();
        giro.restart();
        QElapsedTimer tempo;
        tempo.start();
        int battuti = 0;
        while (tempo.elapsed() < 30 * static_cast<qint64>(parola.size()) + 200) {
            if (tasti && battuti < parola.size() && tempo.elapsed() >= 30 * battuti) {
                QElapsedTimer tasto;
                tasto.start();
                premi(campo, Qt::Key_unknown, Qt::NoModifier, parola.mid(battuti, 1));
                tastoPiuLungo = std::max(tastoPiuLungo, tasto.elapsed());
                ++battuti;
            }
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (tasti && !attendiRicerca(w))
            state.SkipWithError("the search did not answer");
        massimo = std::max(massimo, giro.elapsed());
        battito.stop();
        peggiore = std::max(peggiore, static_cast<double>(massimo));
        state.counters["rows"] = griglia(w)->model()->rowCount();
    }
    state.counters["max_stall_ms"] = peggiore;
    // Of that, the longest a key took the window to take in (the search handed over).
    if (tasti)
        state.counters["max_key_ms"] = static_cast<double>(tastoPiuLungo);
    chiudi(w);
}

// A copy of the program folder whose databases the server holds: "dati.ini" in the user folder
// and in the archive's folder name the server (or the relay), as on a workstation.
QString serverFolder(const QString& from, const QString& serverName)
{
    const QString to = bench::copyForServer(from);
    QDir().mkpath(to + QStringLiteral("Archivi/Rossi"));
    const QString archivio = to + QStringLiteral("Archivi/Rossi/ditta.fdb");
    if (!QFile::copy(from + QStringLiteral("Archivi/Rossi/ditta.fdb"), archivio))
        throw std::runtime_error("cannot copy the archive");
    for (const QString& dati :
         {QStringLiteral("user/dati.ini"), QStringLiteral("Archivi/Rossi/dati.ini")}) {
        QFile f(to + dati);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write("[CONFIG]\nNome Server=" + serverName.toUtf8() + "\n") < 0)
            throw std::runtime_error("cannot write dati.ini");
    }
    const passwd* fb = getpwnam("firebird");
    for (const QString& p :
         {to + QStringLiteral("Archivi"), to + QStringLiteral("Archivi/Rossi"), archivio}) {
        if (!fb || chown(QFile::encodeName(p).constData(), fb->pw_uid, fb->pw_gid) != 0)
            throw std::runtime_error("cannot give the archive to the server");
    }
    return to;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    std::list<Link> links;
    std::list<std::string> names;
    std::unique_ptr<bench::DelayRelay> relay;
    std::vector<QString> copies;
    const bool server = bench::serverUp();
    if (server)
        // Every window opened makes three connections (the user database, the archive, the
        // search's reader): many more than the relay's usual bound.
        relay = std::make_unique<bench::DelayRelay>(std::chrono::microseconds(5000),
                                                    std::chrono::seconds(3600), 5000);
    else
        std::printf("the test server does not answer: embedded only\n");
    const int massimo = 1000000;
    for (const int clienti : {1000, 200000, massimo}) {
        const QString folder = dir.path() + QStringLiteral("/%1/").arg(clienti);
        QDir().mkpath(folder);
        makeFolder(folder, clienti);
        QFile::copy(QStringLiteral(VELKORA_ANAGRAFI_FILE), folder + QStringLiteral("libAnagrafi.so"));
        // The print library the window's Stampa loads from the program folder.
        QFile::copy(QStringLiteral(VELKORA_VORP_FILE), folder + QStringLiteral("libVorp.so"));
        if (!g_library) {
            g_library = platform::DynamicLibrary::load(QStringLiteral("Anagrafi.dll"), folder);
            if (!g_library)
                return 1;
        }
        const std::string size = "/" + std::to_string(clienti);
        links.push_back({folder, folder + QStringLiteral("Archivi/Rossi/ditta.fdb"), nullptr});
        names.push_back("embedded" + size);
        if (!server)
            continue;
        const QString tcp = bench::benchServer().address;
        const QString rtt = QStringLiteral("127.0.0.1/%1").arg(relay->port());
        for (const auto& [name, r, label] :
             {std::tuple{tcp, static_cast<bench::DelayRelay*>(nullptr), "tcp"},
              std::tuple{rtt, relay.get(), "rtt10ms"}}) {
            const QString copy = serverFolder(folder, name);
            copies.push_back(copy);
            links.push_back(
                {copy, name + QLatin1Char(':') + copy + QStringLiteral("Archivi/Rossi/ditta.fdb"), r});
            names.push_back(label + size);
        }
    }
    // A key whose matches fill the screen ("f": every customer is in Forlì), and the last key of
    // a word found in one row of all (a VAT number).
    const QString piena = QStringLiteral("f");
    const QString rara = QStringLiteral("10000012345");
    auto name = names.begin();
    for (const Link& link : links) {
        const std::string n = *name++;
        const bool grande = n.ends_with("/" + std::to_string(massimo));
        std::vector<benchmark::internal::Benchmark*> tutti = {
            benchmark::RegisterBenchmark(("OpenCustomerList/" + n).c_str(), BM_OpenCustomerList,
                                         &link),
            benchmark::RegisterBenchmark(("FloorFirstScreenful/" + n).c_str(),
                                         BM_FloorFirstScreenful, &link),
            benchmark::RegisterBenchmark(("CtrlEnd/" + n).c_str(), BM_CtrlEnd, &link),
            benchmark::RegisterBenchmark(("FloorLastPage/" + n).c_str(), BM_FloorLastPage, &link),
            benchmark::RegisterBenchmark(("SearchKeystroke/" + n).c_str(), BM_SearchKeystroke,
                                         &link, piena),
            benchmark::RegisterBenchmark(("FloorSearch/" + n).c_str(), BM_FloorSearch, &link,
                                         piena),
            benchmark::RegisterBenchmark(("RareSearchKeystroke/" + n).c_str(), BM_SearchKeystroke,
                                         &link, rara),
            benchmark::RegisterBenchmark(("FloorRareSearch/" + n).c_str(), BM_FloorSearch, &link,
                                         rara),
        };
        for (auto* b : tutti) {
            b->Unit(benchmark::kMillisecond);
            if (link.relay || grande)
                b->Iterations(5);
        }
        benchmark::RegisterBenchmark(("ListMemory/" + n).c_str(), BM_ListMemory, &link)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        if (!link.relay && !grande && n.starts_with("embedded")) {
            for (const auto& [nome, pulsante, estensione] :
                 {std::tuple{"ExportCsv/", QStringLiteral("ButtonEsporta"), QStringLiteral("csv")},
                  std::tuple{"ExportXlsx/", QStringLiteral("ButtonEsporta"), QStringLiteral("xlsx")},
                  std::tuple{"PrintPdf/", QStringLiteral("ButtonStampa"), QStringLiteral("pdf")}})
                benchmark::RegisterBenchmark((nome + n).c_str(), BM_File, &link, pulsante, estensione)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1);
            benchmark::RegisterBenchmark(("PrintPreview/" + n).c_str(), BM_PrintPreview, &link)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
            benchmark::RegisterBenchmark(("ReportPdf/" + n).c_str(), BM_ReportPdf, &link)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
            benchmark::RegisterBenchmark(("FloorExport/" + n).c_str(), BM_FloorExport, &link)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
        // The preview's memory at the largest list, against its figures at 1,000 rows.
        if (!link.relay && grande && n.starts_with("embedded"))
            benchmark::RegisterBenchmark(("PrintPreview/" + n).c_str(), BM_PrintPreview, &link)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        if (grande) {
            for (const bool tasti : {true, false})
                benchmark::RegisterBenchmark(
                    ((tasti ? "KeystrokeBurstStall/" : "IdleStall/") + n).c_str(), BM_Stall, &link,
                    tasti)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(3);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!g_messages.boxes().empty())
        std::printf("a box was shown: %s\n%s\n", qPrintable(g_messages.boxes().front().text),
                    qPrintable(g_messages.boxes().front().detail));
    for (const QString& copy : copies)
        QDir(copy).removeRecursively();
    return 0;
}
