// The menu search and the favourites of the navigation bar, without the main window: a bar and
// a menu bar of their own, a data form on a fresh user database with a small catalogue. The
// favourites list alone (PreferitiSessione) is changed in the user's parameter set, read back in
// the order added and offered only while the menus hold the item.

#include "data/TabX.h"
#include "dataform/TabXInterno.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "menu/GruppoPreferiti.h"
#include "menu/ImageList.h"
#include "menu/CatalogoProgetto.h"
#include "menu/IndiceMenu.h"
#include "menu/NavigationBar.h"
#include "menu/PreferitiSessione.h"
#include "menu/RicercaMenu.h"
#include "menu/RicercaPreferiti.h"
#include "support/ProgramFolder.h"
#include "support/TestDatabase.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace velkora;

namespace {

RigaCatalogo riga(qint32 menu, qint32 livello, qint32 prec, const char* descrizione)
{
    RigaCatalogo r;
    r.programma = 1;
    r.riga.menu = menu;
    r.riga.livelloNull = false;
    r.riga.livello = livello;
    r.riga.precNull = prec == 0;
    r.riga.menuPrec = prec;
    r.riga.descrizione = QString::fromUtf8(descrizione);
    r.riga.livello2 = QStringLiteral("0");
    r.visibile = true;
    return r;
}

class RicercaPreferitiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.installUserDatabase();
        form = std::make_unique<TTabXForm>(nullptr, 0, folder.environment());
        form->NumUser = 7;
        form->NomeUser = QStringLiteral("Rossi");
        form->DittaCorrente = QStringLiteral("ALFA");
        cella = form.get();
        for (const char* sql : {
                 "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (7, 'Rossi', 'ALFA')",
                 "INSERT INTO PROGRAMMI (CODICE, DESCRIZIONE) VALUES (1, 'Vendite')",
                 "INSERT INTO DETTPROGETTI (PROGETTO, PROGRAMMA) VALUES (1, 1)",
                 "INSERT INTO DETTMENU (PROGRAMMA, MENU, LIVELLOMENU, MENUPREC, VISIBILE, "
                 "DESCRIZIONE, VOCERAPIDA, DLL, FUNZIONE, LIVELLO2VERSIONE) VALUES "
                 "(1, 10, 0, NULL, '1', 'Documenti', '0', NULL, NULL, '0')",
                 "INSERT INTO DETTMENU (PROGRAMMA, MENU, LIVELLOMENU, MENUPREC, VISIBILE, "
                 "DESCRIZIONE, VOCERAPIDA, DLL, FUNZIONE, LIVELLO2VERSIONE) VALUES "
                 "(1, 20, 1, 10, '1', 'Fatture', '0', 'Prova.dll', 'Apri', '0')",
             })
            test::exec(form->IBDatabaseUser, QString::fromLatin1(sql));
        transazione.setDatabase(&form->IBDatabaseUser);
        query.setDatabase(&form->IBDatabaseUser);
        query.setTransaction(&transazione);

        auto* layout = new QVBoxLayout(&finestra);
        barra = new NavigationBar(&finestra);
        menu = new QMenuBar(&finestra);
        layout->addWidget(menu);
        layout->addWidget(barra);
        barra->addGroup(QStringLiteral("Vendite"), 1);
        ricerca = std::make_unique<RicercaPreferiti>(
            RicercaPreferiti::Contesto{barra, menu, &immagini, query, cella, progetto,
                                       sessioneAperta, logVoci, folder.messages, &finestra});
        finestra.show();
    }

    void TearDown() override
    {
        ricerca.reset();
        query.setDatabase(nullptr);
        if (transazione.active())
            transazione.rollback();
        transazione.setDatabase(nullptr);
    }

    bool nellIndice(const QString& didascalia) const
    {
        const IndiceMenu& indice = ricerca->ricerca()->indice();
        for (int i = 0; i < indice.size(); ++i) {
            if (indice.voce(i).didascalia == didascalia)
                return true;
        }
        return false;
    }

    // A leaf added to the catalogue by someone else, seen by the search's statement once its
    // transaction starts again.
    void aggiungiVoce(int menu, const char* didascalia)
    {
        test::exec(form->IBDatabaseUser,
                   QStringLiteral("INSERT INTO DETTMENU (PROGRAMMA, MENU, LIVELLOMENU, MENUPREC, "
                                  "VISIBILE, DESCRIZIONE, VOCERAPIDA, DLL, FUNZIONE, "
                                  "LIVELLO2VERSIONE) VALUES (1, %1, 1, 10, '1', '%2', '0', "
                                  "'Prova.dll', 'Apri', '0')")
                       .arg(menu)
                       .arg(QLatin1String(didascalia)));
        query.close();
        transazione.restart();
    }

    // "Vendite" with "Documenti" over "Fatture" and "Note di credito".
    IndiceMenu indiceDiProva(bool conNote = true) const
    {
        std::vector<RigaCatalogo> righe = {riga(10, 0, 0, "Documenti"), riga(20, 1, 10, "Fatture")};
        if (conNote)
            righe.push_back(riga(30, 1, 10, "Note di credito"));
        return IndiceMenu::costruisci({{1, QStringLiteral("Vendite"), 4}}, righe,
                                      [](const QString& d) { return d; });
    }

    test::ProgramFolder folder;
    std::unique_ptr<TTabXForm> form;
    TTabXForm* cella = nullptr;
    db::Transaction transazione;
    db::Query query;
    qint32 progetto = 1;
    bool sessioneAperta = true;
    bool logVoci = false;
    QWidget finestra;
    NavigationBar* barra = nullptr;
    QMenuBar* menu = nullptr;
    ImageList immagini{QSize(16, 16)};
    std::unique_ptr<RicercaPreferiti> ricerca;
};

TEST_F(RicercaPreferitiTest, TheIndexIsReadWhenNeededAndAgainOnlyAfterARebuild)
{
    EXPECT_EQ(barra->header()->findChild<RicercaMenu*>(), ricerca->ricerca());
    ricerca->aggiornaIndice();
    EXPECT_TRUE(nellIndice(QStringLiteral("Fatture")));

    aggiungiVoce(30, "Note di credito");
    ricerca->aggiornaIndice();
    EXPECT_FALSE(nellIndice(QStringLiteral("Note di credito"))) << "read again without a rebuild";

    // Rebuilt while the bar is hidden (the login panel shown): read when next needed with the
    // bar there.
    finestra.hide();
    ricerca->indiceScaduto();
    ricerca->aggiornaIndice();
    EXPECT_FALSE(nellIndice(QStringLiteral("Note di credito")));
    finestra.show();
    ricerca->aggiornaIndice();
    EXPECT_TRUE(nellIndice(QStringLiteral("Note di credito")));
    EXPECT_TRUE(folder.messages.boxes().empty());
}

TEST_F(RicercaPreferitiTest, FavouritesChangeOnlyWhileTheSessionIsOpenAndGoWithTheUser)
{
    ricerca->cambiaPreferito(1, 20, true);
    EXPECT_TRUE(ricerca->ePreferito(1, 20));
    ASSERT_EQ(ricerca->gruppo()->numeroVoci(), 1);
    EXPECT_EQ(ricerca->gruppo()->voce(0).didascalia, QStringLiteral("Fatture"));

    // A link of the group starts the item as a click on its entry would.
    QSignalSpy scelte(ricerca.get(), &RicercaPreferiti::voceScelta);
    emit ricerca->gruppo()->voceScelta(1, 20, 1);
    ASSERT_EQ(scelte.size(), 1);
    EXPECT_EQ(scelte.at(0).at(1).toInt(), 20);

    sessioneAperta = false;
    ricerca->cambiaPreferito(1, 20, false);
    EXPECT_TRUE(ricerca->ePreferito(1, 20));
    sessioneAperta = true;

    // The user leaves: the next one sees neither his favourites nor what he typed; they stay
    // stored for him.
    ricerca->ricerca()->campo()->setText(QStringLiteral("fatt"));
    ricerca->dimentica();
    EXPECT_TRUE(ricerca->preferiti().empty());
    EXPECT_EQ(ricerca->gruppo()->numeroVoci(), 0);
    EXPECT_TRUE(ricerca->ricerca()->campo()->text().isEmpty());
    ricerca->caricaPreferiti();
    EXPECT_TRUE(ricerca->ePreferito(1, 20));

    ricerca->cambiaPreferito(1, 20, false);
    EXPECT_FALSE(ricerca->ePreferito(1, 20));
    EXPECT_EQ(ricerca->gruppo()->numeroVoci(), 0);
    EXPECT_TRUE(folder.messages.boxes().empty());
}

// The favourites list of the session alone (PreferitiSessione), over an index of its own.
TEST_F(RicercaPreferitiTest, ChangesGoToTheParameterSetAndComeBackInTheOrderAdded)
{
    const IndiceMenu menu = indiceDiProva();
    PreferitiSessione preferiti;
    PreferitiSessione::cambia(TabXInterno::parametri(*form), menu, 1, 30, true);
    PreferitiSessione::cambia(TabXInterno::parametri(*form), menu, 1, 20, true);
    // An item the menus do not hold is stored without a caption.
    PreferitiSessione::cambia(TabXInterno::parametri(*form), menu, 1, 99, true);
    // Not read again until asked.
    EXPECT_TRUE(preferiti.elenco().empty());

    preferiti.leggi(TabXInterno::parametri(*form));
    ASSERT_EQ(preferiti.elenco().size(), 3u);
    EXPECT_EQ(preferiti.elenco()[0].menu, 30);
    EXPECT_EQ(preferiti.elenco()[0].didascalia, QStringLiteral("Note di credito"));
    EXPECT_EQ(preferiti.elenco()[1].menu, 20);
    EXPECT_EQ(preferiti.elenco()[2].didascalia, QString());
    EXPECT_TRUE(preferiti.contiene(1, 20));
    EXPECT_FALSE(preferiti.contiene(2, 20));

    // Added again, an item moves to the end; removed, it goes.
    PreferitiSessione::cambia(TabXInterno::parametri(*form), menu, 1, 30, true);
    PreferitiSessione::cambia(TabXInterno::parametri(*form), menu, 1, 99, false);
    preferiti.leggi(TabXInterno::parametri(*form));
    ASSERT_EQ(preferiti.elenco().size(), 2u);
    EXPECT_EQ(preferiti.elenco()[0].menu, 20);
    EXPECT_EQ(preferiti.elenco()[1].menu, 30);

    preferiti.svuota();
    EXPECT_FALSE(preferiti.contiene(1, 20));
}

TEST_F(RicercaPreferitiTest, OnlyItemsStillInTheMenusAreOffered)
{
    PreferitiSessione preferiti;
    for (const qint32 voce : {30, 20, 99})
        PreferitiSessione::cambia(TabXInterno::parametri(*form), indiceDiProva(), 1, voce, true);
    preferiti.leggi(TabXInterno::parametri(*form));

    const auto voci = preferiti.voci(indiceDiProva());
    ASSERT_EQ(voci.size(), 2u);
    EXPECT_EQ(voci[0].menu, 30);
    EXPECT_EQ(voci[0].didascalia, QStringLiteral("Note di credito"));
    EXPECT_TRUE(voci[0].percorso.contains(QStringLiteral("Documenti"))) << voci[0].percorso.toStdString();
    EXPECT_EQ(voci[0].immagine, 4);
    EXPECT_EQ(voci[1].menu, 20);

    // "Note di credito" gone from the menus: not offered, still stored.
    const auto senzaNote = preferiti.voci(indiceDiProva(false));
    ASSERT_EQ(senzaNote.size(), 1u);
    EXPECT_EQ(senzaNote[0].menu, 20);
    EXPECT_TRUE(preferiti.contiene(1, 30));
}

} // namespace
