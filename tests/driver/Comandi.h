#pragma once

namespace velkora {
class TBaseMainForm;
}

// The driver's command mode: a workstation steered line by line, as a test or the office day
// needs it. Each line on standard input is a command whose words are separated by tabs; each
// command gets exactly one line of JSON on standard output once it is over, in order:
//   {"comando": "...", "esito": "ok" | "errore", "box": [{"testo": ..., "dettaglio": ...}], ...}
// Every message box the program shows during a command is listed in "box" and answered (Sì only
// where the command says so, otherwise OK or No); a dialog the command does not expect is
// closed and listed in "dialoghi". The end of standard input ends the program as a
// termination signal does.
//
// Commands:
//   accedi UTENTE PASSWORD   login from the login panel          -> sessione, titolo
//   voce PAROLE              the menu search, then Enter          -> finestre
//   clienti                  "Elenco clienti" by the menu search  -> aperta
//   righe                    the names the customer list shows    -> righe
//   modifica NOME CAMPO TESTO  selects the customer, types TESTO into the field
//                            (stops at the first box)  -> tag (1 while editing), prima, testo
//   aggiungi NOME CAMPO TESTO LIMITE  as modifica, typing after what the field holds, or in its
//                            place when both would be longer than LIMITE
//   salva | annulla | aggiorna   the customer list's buttons      -> tag
//   chiudiclienti            closes the customer list without saving
//   stampa FILE.pdf          the list's "Stampa", saved as PDF    -> pdf (bytes written)
//   f8 | f12                 the keys of the main window          -> titolo, accesso
//   f9 DITTA                 the company dialog, DITTA chosen     -> titolo
//   sessioni                 "Sessioni": every open session of the user but this one closed
//                                                                 -> chiuse
//   finestra NOME            the open window of that object name  -> titolo
//   griglia NOME             the rows its grid "Griglia" shows, each the texts of its cells
//                                                                 -> righe
//   scrivi NOME CAMPO TESTO  types TESTO in place of what its field CAMPO holds (stops at the
//                            first box)                           -> testo
//   premi NOME PULSANTE      clicks its button PULSANTE (a question is answered No)
//   chiudi NOME              closes it (a question about unsaved changes is answered No)
//   stato                    -> titolo, sessione, aperta
//   avvio                    the boxes the window's start showed  -> box
//   esci                     "Sistema > Esci"
void avviaComandi(velkora::TBaseMainForm& main);

// Answers with OK, and records, every message box shown while the window starts (the user
// database refused by the server, say), until the window says its start is over; "avvio" lists
// them. Called before the main window is made.
void registraBoxAvvio();
