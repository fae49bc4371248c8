#pragma once

#include <velkora/Avvio.h>

#include <memory>

namespace velkora {

class TBaseMainForm;

// The start program in its steps, taken in this order: the application (made with the object),
// the main window, the message loop. The loop runs until the main window closes, or until a
// termination signal ends it from whatever state. Between the steps the caller may add its own
// objects to the application (a window of its own, a timer), as any Qt program may.
class Programma
{
public:
    // The application with the program's name, fonts and translations, the dialog that asks
    // for the database server and the handling of termination signals.
    Programma(int argc, char** argv);
    ~Programma();
    Programma(const Programma&) = delete;
    Programma& operator=(const Programma&) = delete;

    // The main window, shown. Its start (user database, its boxes, the user list) runs in the
    // loop after that: the window says when it is over (TBaseMainForm::avviato, avvioConcluso).
    // The window deletes itself when closed, and its closing ends the loop.
    TBaseMainForm& creaFinestraPrincipale();
    // The message loop; its result is the program's exit code.
    int esegui();

private:
    struct Stato;
    std::unique_ptr<Stato> m_stato;
};

// runProgram (velkora/Avvio.h) takes the three steps one after the other.

} // namespace velkora
