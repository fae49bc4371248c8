#include "SelezioneElenco.h"

#include <velkora/db/DbError.h>
#include <velkora/db/Query.h>

#include <algorithm>
#include <optional>

namespace velkora::kit {

namespace {

// How the search compares a column: as Windows-1252 text (the archive's bytes, whatever the
// column's declared set) in a collation that ignores case and accents. A number is compared as
// the engine writes it.
constexpr int kLunghezzaNumero = 40;
constexpr int kLunghezzaTestoIgnota = 255;

QString confrontabile(const QString& colonna, int lunghezza)
{
    return QStringLiteral("CAST(%1 AS VARCHAR(%2) CHARACTER SET WIN1252) COLLATE WIN_PTBR")
        .arg(colonna)
        .arg(lunghezza);
}

// The engine's codes of a character set or collation it does not have.
constexpr long kSetNonInstallato = 335544854L;
constexpr long kCollazioneNonInstallata = 335544855L;
constexpr long kSetSconosciuto = 335544509L;

// The letter without its accents, in lower case ("È" -> "e").
QChar base(QChar c)
{
    const QString scomposta = QString(c).normalized(QString::NormalizationForm_D);
    return scomposta.isEmpty() ? c : scomposta.front().toLower();
}

// The pattern (SIMILAR TO) of a word found anywhere in a text: each letter as the class of its
// forms with and without the accents Windows-1252 holds, in both cases. The words hold only
// letters and digits, none of which the pattern language gives a meaning.
QString modelloSenzaAccenti(const QString& parola)
{
    static const QString accentate = QStringLiteral(
        "\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5"
        "\u00C8\u00C9\u00CA\u00CB\u00E8\u00E9\u00EA\u00EB\u00CC\u00CD\u00CE\u00CF"
        "\u00EC\u00ED\u00EE\u00EF\u00D2\u00D3\u00D4\u00D5\u00D6\u00F2\u00F3\u00F4"
        "\u00F5\u00F6\u00D9\u00DA\u00DB\u00DC\u00F9\u00FA\u00FB\u00FC\u00DD\u00FD"
        "\u00FF\u0178\u00D1\u00F1\u00C7\u00E7\u0160\u0161\u017D\u017E");
    QString modello = QStringLiteral("%");
    for (const QChar c : parola) {
        if (!c.isLetter()) {
            modello += c;
            continue;
        }
        const QChar b = base(c);
        QString classe;
        classe += b;
        classe += b.toUpper();
        for (const QChar a : accentate) {
            if (base(a) == b)
                classe += a;
        }
        if (!classe.contains(c))
            classe += c;
        modello += QLatin1Char('[') + classe + QLatin1Char(']');
    }
    return modello + QLatin1Char('%');
}

} // namespace

QStringList paroleRicerca(const QString& testo)
{
    QStringList parole;
    QString parola;
    for (const QChar c : testo) {
        if (c.isLetterOrNumber() || c.isMark()) {
            parola += c;
        } else if (!parola.isEmpty()) {
            parole << parola;
            parola.clear();
        }
    }
    if (!parola.isEmpty())
        parole << parola;
    return parole;
}

SelezioneElenco::SelezioneElenco(const DescrizioneArchivio& descrizione)
    : m_descrizione(descrizione)
{
    for (const ColonnaArchivio& c : descrizione.colonne) {
        m_colonne << c.colonna;
        m_lunghezze.push_back(c.tipo == ColonnaArchivio::Tipo::Testo
                                  ? (c.lunghezza > 0 ? c.lunghezza : kLunghezzaTestoIgnota)
                                  : kLunghezzaNumero);
    }
    m_elencate = static_cast<int>(m_colonne.size());
    // The order's columns are the module's constants ("RAGIONESOCIALE, CODICE"); the key closes
    // the order when it is not named, so that every row has one place.
    const QString chiave = m_colonne.front();
    bool conChiave = false;
    for (const QString& parte : descrizione.ordine.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString nome = parte.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        if (nome.isEmpty() || conChiave)
            continue;
        qsizetype posto = -1;
        for (qsizetype i = 0; i < m_colonne.size(); ++i) {
            if (m_colonne.at(i).compare(nome, Qt::CaseInsensitive) == 0)
                posto = i;
        }
        if (posto < 0) {
            m_colonne << nome;
            posto = m_colonne.size() - 1;
        }
        m_ordine.push_back(static_cast<int>(posto));
        conChiave = posto == kChiave;
    }
    if (!conChiave)
        m_ordine.push_back(kChiave);
}

QString SelezioneElenco::ordine(bool indietro) const
{
    QStringList parti;
    for (const int i : m_ordine)
        parti << (indietro ? m_colonne.at(i) + QStringLiteral(" DESC") : m_colonne.at(i));
    return QStringLiteral("ORDER BY ") + parti.join(QStringLiteral(", "));
}

QString SelezioneElenco::condizioniRicerca(
    const QStringList& parole, std::vector<std::pair<QString, QVariant>>& parametri) const
{
    QStringList tutte;
    for (qsizetype p = 0; p < parole.size(); ++p) {
        const QString& parola = parole.at(p);
        const QString nome = QStringLiteral("P%1").arg(p);
        const bool senzaCollazione = m_senzaCollazione;
        QStringList una;
        for (int c = 0; c < m_elencate; ++c) {
            // A column shorter than the word cannot hold it (and the engine would refuse the
            // word as too long for it).
            const int lunghezza = m_lunghezze[static_cast<size_t>(c)];
            if (lunghezza < parola.size())
                continue;
            if (senzaCollazione)
                una << QStringLiteral("CAST(%1 AS VARCHAR(%2)) SIMILAR TO CAST(:%3 AS VARCHAR(4000))")
                           .arg(m_colonne.at(c))
                           .arg(lunghezza)
                           .arg(nome);
            else
                una << confrontabile(m_colonne.at(c), lunghezza) + QStringLiteral(" CONTAINING :")
                           + nome;
        }
        if (una.isEmpty())
            return QStringLiteral("1 = 0");
        parametri.emplace_back(nome, senzaCollazione ? modelloSenzaAccenti(parola) : parola);
        tutte << QLatin1Char('(') + una.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    return tutte.join(QStringLiteral(" AND "));
}

QString SelezioneElenco::dopo(const RigaElenco& ancora, size_t i, bool indietro, bool inclusa,
                              std::vector<std::pair<QString, QVariant>>& parametri) const
{
    const int posto = m_ordine[i];
    const QString colonna = m_colonne.at(posto);
    const QString nome = QStringLiteral("A%1").arg(i);
    const QVariant valore =
        static_cast<size_t>(posto) < ancora.size() ? ancora[static_cast<size_t>(posto)] : QVariant();
    if (i + 1 == m_ordine.size()) {
        parametri.emplace_back(nome, valore);
        const char* confronto = indietro ? (inclusa ? "<=" : "<") : (inclusa ? ">=" : ">");
        return colonna + QLatin1Char(' ') + QLatin1String(confronto) + QStringLiteral(" :") + nome;
    }
    const QString resto = dopo(ancora, i + 1, indietro, inclusa, parametri);
    // NULL comes first in the ascending order, as the engine sorts it.
    if (valore.isNull()) {
        if (indietro)
            return QStringLiteral("(%1 IS NULL AND %2)").arg(colonna, resto);
        return QStringLiteral("(%1 IS NOT NULL OR (%1 IS NULL AND %2))").arg(colonna, resto);
    }
    parametri.emplace_back(nome, valore);
    QString uguale = QStringLiteral("%1 = :%2 AND %3").arg(colonna, nome, resto);
    if (i == 0) {
        // The first column bounds the walk of the index, so a page in the middle of a long list
        // starts where it is; the rows with NULL there, before every other, are read apart.
        return QStringLiteral("%1 %2 :%3 AND (%1 %4 :%3 OR (%5))")
            .arg(colonna, QLatin1String(indietro ? "<=" : ">="), nome,
                 QLatin1String(indietro ? "<" : ">"), uguale);
    }
    if (indietro)
        return QStringLiteral("(%1 < :%2 OR %1 IS NULL OR (%3))").arg(colonna, nome, uguale);
    return QStringLiteral("(%1 > :%2 OR (%3))").arg(colonna, nome, uguale);
}

SelezioneElenco::Istruzione SelezioneElenco::pagina(const QStringList& parole,
                                                    const RigaElenco* ancora, bool indietro,
                                                    int quante, bool inclusa) const
{
    Istruzione istruzione;
    QStringList condizioni;
    if (ancora)
        condizioni << dopo(*ancora, 0, indietro, inclusa, istruzione.parametri);
    if (!parole.isEmpty())
        condizioni << condizioniRicerca(parole, istruzione.parametri);
    // Table and column names are the module's constants, never a caller's text; every value
    // (the anchor's, the words) is bound.
    istruzione.righe << QStringLiteral("SELECT ") + m_colonne.join(QStringLiteral(", "))
                     << QStringLiteral("FROM ") + m_descrizione.tabella;
    if (!condizioni.isEmpty())
        istruzione.righe << QStringLiteral("WHERE ") + condizioni.join(QStringLiteral(" AND "));
    istruzione.righe << ordine(indietro);
    if (quante > 0)
        istruzione.righe << QStringLiteral("ROWS %1").arg(quante);
    return istruzione;
}

SelezioneElenco::Istruzione SelezioneElenco::tutte(const QStringList& parole) const
{
    return pagina(parole, nullptr, false, 0);
}

SelezioneElenco::Istruzione SelezioneElenco::conteggio(const QStringList& parole) const
{
    Istruzione istruzione;
    istruzione.righe << QStringLiteral("SELECT COUNT(*)")
                     << QStringLiteral("FROM ") + m_descrizione.tabella;
    if (!parole.isEmpty())
        istruzione.righe << QStringLiteral("WHERE ")
                                + condizioniRicerca(parole, istruzione.parametri);
    return istruzione;
}

SelezioneElenco::Istruzione SelezioneElenco::riga(qint64 chiave) const
{
    Istruzione istruzione;
    istruzione.righe << QStringLiteral("SELECT ") + m_colonne.join(QStringLiteral(", "))
                     << QStringLiteral("FROM ") + m_descrizione.tabella
                     << QStringLiteral("WHERE ") + m_colonne.front() + QStringLiteral(" = :K");
    istruzione.parametri.emplace_back(QStringLiteral("K"), chiave);
    return istruzione;
}

db::Query& CursoriElenco::cursore(Ruolo ruolo, db::Database& database,
                                  db::Transaction* transazione)
{
    const auto i = static_cast<size_t>(ruolo);
    std::unique_ptr<db::Query>& query = m_query[i];
    if (!query || query->database() != &database || m_transazioni[i] != transazione) {
        query = std::make_unique<db::Query>(&database, transazione);
        m_transazioni[i] = transazione;
    }
    return *query;
}

CursoriElenco::CursoriElenco() = default;
CursoriElenco::~CursoriElenco() = default;

std::vector<RigaElenco> SelezioneElenco::esegui(db::Database& database,
                                                db::Transaction* transazione,
                                                const Istruzione& istruzione,
                                                CursoriElenco* cursori,
                                                CursoriElenco::Ruolo ruolo) const
{
    std::optional<db::Query> propria;
    db::Query& query = cursori ? cursori->cursore(ruolo, database, transazione)
                               : propria.emplace(&database, transazione);
    query.setSql(istruzione.righe);
    for (const auto& [nome, valore] : istruzione.parametri)
        query.setParam(nome, valore);
    query.open();
    return query.takeRows();
}

bool SelezioneElenco::adatta(const db::DbError& errore) const
{
    if (m_senzaCollazione
        || !(errore.hasCode(kSetNonInstallato) || errore.hasCode(kCollazioneNonInstallata)
             || errore.hasCode(kSetSconosciuto)))
        return false;
    m_senzaCollazione = true;
    return true;
}

template <typename Lettura> auto SelezioneElenco::riprova(Lettura lettura) const
{
    try {
        return lettura();
    } catch (const db::DbError& errore) {
        if (!adatta(errore))
            throw;
    }
    return lettura();
}

PaginaElenco SelezioneElenco::leggi(db::Database& database, db::Transaction* transazione,
                                    const RichiestaPagina& richiesta, CursoriElenco* cursori) const
{
    return riprova([&] { return leggiPagina(database, transazione, richiesta, cursori); });
}

PaginaElenco SelezioneElenco::leggiPagina(db::Database& database, db::Transaction* transazione,
                                          const RichiestaPagina& richiesta,
                                          CursoriElenco* cursori) const
{
    PaginaElenco pagina;
    pagina.richiesta = richiesta;
    const int quante = std::max(1, richiesta.righe);
    const QStringList& parole = richiesta.parole;
    // One row more than asked tells whether the list goes on.
    auto avanti = [&](const RigaElenco* ancora, bool inclusa, int n, bool& fine) {
        std::vector<RigaElenco> righe =
            esegui(database, transazione, this->pagina(parole, ancora, false, n + 1, inclusa),
                   cursori, CursoriElenco::Ruolo::Avanti);
        fine = static_cast<int>(righe.size()) <= n;
        if (!fine)
            righe.pop_back();
        return righe;
    };
    auto indietro = [&](const RigaElenco* ancora, int n, bool& inizio) {
        std::vector<RigaElenco> righe =
            esegui(database, transazione, this->pagina(parole, ancora, true, n + 1), cursori,
                   CursoriElenco::Ruolo::Indietro);
        const int primaColonna = m_ordine.front();
        const bool nulliApparte = ancora && m_ordine.size() > 1
                                  && !(*ancora)[static_cast<size_t>(primaColonna)].isNull();
        if (nulliApparte && static_cast<int>(righe.size()) <= n) {
            // The rows whose first order column is NULL, which come first of all.
            Istruzione nulli = this->pagina(parole, nullptr, true,
                                            n + 1 - static_cast<int>(righe.size()));
            const QString colonna = m_colonne.at(primaColonna) + QStringLiteral(" IS NULL");
            if (nulli.righe.at(2).startsWith(QLatin1String("WHERE ")))
                nulli.righe[2] += QStringLiteral(" AND ") + colonna;
            else
                nulli.righe.insert(2, QStringLiteral("WHERE ") + colonna);
            for (RigaElenco& r : esegui(database, transazione, nulli, cursori, CursoriElenco::Ruolo::Nulli))
                righe.push_back(std::move(r));
        }
        inizio = static_cast<int>(righe.size()) <= n;
        if (!inizio)
            righe.pop_back();
        std::reverse(righe.begin(), righe.end());
        return righe;
    };

    switch (richiesta.verso) {
    case RichiestaPagina::Verso::Inizio:
        pagina.inizio = true;
        pagina.righe = avanti(nullptr, false, quante, pagina.fine);
        break;
    case RichiestaPagina::Verso::Dopo:
        pagina.righe = avanti(&richiesta.ancora, false, quante, pagina.fine);
        break;
    case RichiestaPagina::Verso::Prima:
        pagina.righe = indietro(&richiesta.ancora, quante, pagina.inizio);
        break;
    case RichiestaPagina::Verso::Fine:
        pagina.fine = true;
        pagina.righe = indietro(nullptr, quante, pagina.inizio);
        break;
    case RichiestaPagina::Verso::Intorno: {
        // A few rows above the anchor, so that it does not sit on the grid's first line.
        pagina.righe = indietro(&richiesta.ancora, std::max(1, quante / 4), pagina.inizio);
        pagina.primaDellAncora = static_cast<int>(pagina.righe.size());
        std::vector<RigaElenco> seguito = avanti(&richiesta.ancora, true, quante, pagina.fine);
        for (RigaElenco& r : seguito)
            pagina.righe.push_back(std::move(r));
        break;
    }
    }
    return pagina;
}

qint64 SelezioneElenco::conta(db::Database& database, db::Transaction* transazione,
                              const QStringList& parole, CursoriElenco* cursori) const
{
    const std::vector<RigaElenco> righe =
        riprova([&] {
            return esegui(database, transazione, conteggio(parole), cursori,
                          CursoriElenco::Ruolo::Conteggio);
        });
    return righe.empty() || righe.front().empty() ? 0 : righe.front().front().toLongLong();
}

CursoreRicerca::CursoreRicerca(const SelezioneElenco& selezione, db::Database& database,
                               db::Transaction* transazione, QStringList parole)
    : m_selezione(selezione)
    , m_database(database)
    , m_transazione(transazione)
    , m_parole(std::move(parole))
{
}

CursoreRicerca::~CursoreRicerca() = default;

std::vector<RigaElenco> CursoreRicerca::prossime(int quante)
{
    quante = std::max(1, quante);
    if (!m_query) {
        auto query = std::make_unique<db::Query>(&m_database, m_transazione);
        std::vector<RigaElenco> prime = m_selezione.riprova([&] {
            const SelezioneElenco::Istruzione istruzione = m_selezione.tutte(m_parole);
            query->setSql(istruzione.righe);
            for (const auto& [nome, valore] : istruzione.parametri)
                query->setParam(nome, valore);
            query->openPartial(quante);
            return query->takeRowsSoFar();
        });
        m_query = std::move(query);
        return prime;
    }
    return m_query->fetchMore(quante);
}

} // namespace velkora::kit
