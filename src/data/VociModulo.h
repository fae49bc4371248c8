#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace velkora::db {
class Database;
}

namespace velkora::data {

// The menu items of a module, as a small text file shipped beside its library describes them
// ("Articoli.voci" beside "libArticoli.so"), and their installing into the menu tables of a user
// database (PROGRAMMI, DETTMENU) and removing again. A module's items travel with the module:
// nobody writes them into the tables by hand.
//
// The file is UTF-8 text: "; comments", a section "[Modulo]" with "Libreria=Articoli.dll" (the
// name the menu items give the library), then one section per row, in the order they are added:
//
//   [Elenco articoli]                the section's name is only for the messages
//   Programma=Magazzino              the program, by its name or number
//   Percorso=Articoli                the submenus above the row, from the menu bar down, joined
//                                    by ">"; empty for a row of the menu bar itself
//   Testo=Elenco articoli            the caption ("-" for a separator)
//   Funzione=ShowArticoliFormX       the exported function the row starts
//   Tipo=rapida                      voce (the default with a function), rapida (also a quick
//                                    item of the navigation bar), menu (a submenu: no function),
//                                    separatore
//   Parametri=...                    the parameter text of the call (optional)
//   Visibile=1  Versione2=0          the row's flags (optional; 1 and 0 by default)
//   Codice=11                        the row's menu number (optional; the next free one)
//   Icona=magazzino.ico              the icon of a program the file creates (optional)
//
// Submenus named in a path that the program lacks are added; a program that does not exist is
// added with the icon, in every project.

// A description that cannot be used, or an installation refused: the Italian sentences say why.
class ErroreModulo : public std::runtime_error
{
public:
    explicit ErroreModulo(const QStringList& motivi);
    const QStringList& motivi() const { return m_motivi; }

private:
    QStringList m_motivi;
};

struct VoceModulo
{
    enum class Tipo
    {
        Voce,
        Rapida,
        Menu,
        Separatore
    };

    QString sezione;
    QString programma;
    QStringList percorso;
    QString testo;
    QString funzione;
    Tipo tipo = Tipo::Voce;
    QString parametri;
    bool visibile = true;
    bool versione2 = false;
    std::optional<qint32> codice;
    QString icona;
};

struct DescrizioneModulo
{
    // The library's name as the menu items store it ("Articoli.dll").
    QString libreria;
    std::vector<VoceModulo> voci;

    // The exported functions the rows start, each once.
    QStringList funzioni() const;
};

// The description file of a library file: beside it, with the library's base name without "lib"
// and ".so" ("libArticoli.so" gives "Articoli.voci"); empty when there is none.
QString fileDescrizione(const QString& fileLibreria);

// Reads a description; throws ErroreModulo naming every line or row that is wrong (a library
// name that leads out of the program folder among them).
DescrizioneModulo leggiDescrizioneModulo(const QString& file);

// What is wrong with the library of the description in the folder: it cannot be loaded from
// there, or it does not export a function a row names. Empty when it is fine.
QStringList controllaLibreria(const DescrizioneModulo& descrizione, const QString& cartella);

// Adds the rows in one transaction of the database; a row that is there already (the same
// caption at the same place, or its number taken) refuses the whole file, naming each clash, and
// nothing is added. Returns a line for each row added.
QStringList installaVoci(db::Database& database, const DescrizioneModulo& descrizione);

// Removes the rows of the description (its items with its library and function, its separators,
// and its submenus left empty), in one transaction. Returns a line for each row removed.
QStringList rimuoviVoci(db::Database& database, const DescrizioneModulo& descrizione);

} // namespace velkora::data
