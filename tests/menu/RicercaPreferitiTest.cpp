// The menu search and the favourites of the navigation bar, without the main window: a bar and
// a menu bar of their own, a data form on a fresh user database with a small catalogue.

#include "data/TabX.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "menu/GruppoPreferiti.h"
#include "menu/ImageList.h"
#include "menu/IndiceMenu.h"
#include "menu/NavigationBar.h"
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

} // namespace
