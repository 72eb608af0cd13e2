// The numbered messages of the runtime, in Windows-1252.

#include "core/messages.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zorv {

namespace {

// One numbered message. The table holds pointers to string literals, so an entry owns nothing and
// its text lives as long as the process.
struct Entry {
    int number;
    // One byte per character, ended by a NUL. MessageText measures the length up to that NUL, so a
    // text cannot contain one itself. Output that expects UTF-8 has to convert it first, as the
    // loader does for its automation line.
    const char* text;
};

// Entries must stay in ascending order of number, because MessageText searches by halving; an
// entry out of place can make itself or others impossible to find. Gaps between the groups are
// harmless. A hex escape takes in every hex digit that follows it, so a literal is split where the
// next letter is one of a to f: "\xFC" "berschritten" needs the break, "f\xFCr" does not. Texts
// that end in a colon and a blank leave room for a detail the caller appends, such as the file
// name after 209, so that trailing blank is part of the text.
constexpr Entry message_table[] = {
        {100, "Systemvariable unbekannt: "},
        {101, "Funktion unbekannt: "},
        {102, "Befehl unbekannt: "},
        {103, "Integer-Variable erwartet!"},
        {104, "Dateikennung erwartet!"},
        {105, "Tabellenkennung erwartet!"},
        {106, "ENDIF bzw. ELSE nicht gefunden!"},
        {107, "ENDIF nicht gefunden!"},
        {108, "Zu tiefe WHILE-Verschachtelung!"},
        {109, "ENDWHILE bzw. WEND nicht gefunden!"},
        {110, "WHILE fehlt!"},
        {111, "GOSUB/PROC fehlt!"},
        {112, "PROC fehlt!"},
        {113, "Label nicht gefunden: "},
        {114, "Zu tiefe GOSUB/PROC-Verschachtelung!"},
        {115, "ENDPROC nicht gefunden!"},
        {116, "\"DIM%\" darf nur einmal verwandt werden!"},
        {117, "\"DIM&\" darf nur einmal verwandt werden!"},
        {118, "\"DIM$\" darf nur einmal verwandt werden!"},
        {119, "\"DIM!\" darf nur einmal verwandt werden!"},
        {120, "STARTPRINT fehlt!"},
        {121, "Bereichs-Variable erwartet!"},
        {122, "Variablenbezeichner fehlerhaft: "},
        {123, "Variablenname zu lang: "},
        {200, "Ung\xFCltiger Funktionswert!"},
        {201, "Division durch 0!"},
        {202, "Falscher Typ f\xFCr @DTOC$ !"},
        {203, "Falscher Typ f\xFCr @CTOD$ !"},
        {204, "String-Index ist < 1 !"},
        {205, "Substring-Nr ist < 1 !"},
        {206, "So viele Elemente sind nicht da!"},
        {207, "Bereichsgrenze \xFC""berschritten: "},
        {208, "Kommandozeilenparameter fehlt!"},
        {209, "Datei nicht gefunden: "},
        {210, "Dateinummer nicht im erlaubten Bereich!"},
        {211, "Parameterzahl mu\xDF zwischen 0 und 8 liegen!"},
        {212, "Zu wenig Parameter!"},
        {213, "Funktionsargument fehlt!"},
        {214, "Keine Zahl: "},
        {215, "Variable nicht declariert: "},
        {216, "Falscher Parametertyp: "},
        {217, "Speicher f\xFCr Integer-Variablen ersch\xF6pft!"},
        {218, "Speicher f\xFCr LongInt-Variablen ersch\xF6pft!"},
        {219, "Speicher f\xFCr String-Variablen ersch\xF6pft!"},
        {220, "Speicher f\xFCr Float-Variablen ersch\xF6pft!"},
        {221, "W\xE4hrend der Druckausgabe verboten: "},
        {222, "Box nicht innerhalb des Fensters!"},
        {223, "Negative Fenstergr\xF6\xDF""e!"},
        {224, "ICON nicht vorhanden: "},
        {225, "ICON nicht vorhanden! (Nur 0..4)"},
        {226, "Fehler bei der Men\xFC""erstellung!"},
        {227, "Zu tiefe Men\xFCverschachtelung!"},
        {228, "Bitmap nicht ladbar: "},
        {229, "Bitmap konnte nicht gespeichert werden: "},
        {230, "Cursor nicht vorhanden! (Nur 0..11)"},
        {231, "Es sind lediglich 0 bis 9999 Elemente erlaubt!"},
        {232, "Zu viele Elemente!"},
        {233, "Das Element gibt es nicht!"},
        {234, "Fehler bei der Tonerzeugung!"},
        {235, "Drucken ist nicht m\xF6glioch!"},
        {236, "Fehler bei der HardCopy!"},
        {237, "Der Befehl setzt ein Fenster vorraus!"},
        {238, "Stringende fehlt!"},
        {239, "Speicher f\xFCr Bereichs-Variablen ersch\xF6pft!"},
        {240, "Zu wenig Speicher f\xFCr Bereichs-Variable!"},
        {241, "Bereichsvariable ist bereits DIMensioniert!"},
        {242, "Ung\xFCltiges Fenster-Handle!"},
        {243, "Bereichsvariable ist nicht DIMensioniert!"},
        {244, "Der Text pa\xDFt nicht komplett in die Bereichsvariable!"},
        {245, "Die Parameterzahl unterscheidet sich von der Parameterbeschreibung!"},
        {246, "Ung\xFCltiger Typ in der Parameterbeschreibung!"},
        {247, "Fehler beim Laden der DLL: "},
        {248, "Funktion in DLL nicht vohanden: "},
        {300, "Datei kann nicht gelesen werden: "},
        {301, "Datei kann nicht erzeugt werden: "},
        {302, "Fehler beim Lesen: "},
        {303, "Fehler beim Schreiben: "},
        {500, "ODBC ist nicht initialisiert!"},
        {501, "Fehler bei der ODBC-Initialisierung!"},
        {502, "ODBC.DLL nicht gefunden!"},
        {503, "ODBC-Fehler"},
        {504, " S\xE4tze bearbeitet!"},
        {505, "Operation erfolgreich!"},
        {506, "Ergebnisdatei kann nicht ge\xF6""ffnet werden!"},
        {507, "Zu gro\xDF""e Ergebnismenge!"},
        {600, "dB-Fehler: "},
        {601, "Datei nicht gefunden"},
        {602, "Doppelter Feldname"},
        {603, "Ung\xFCltige Feldl\xE4nge"},
        {604, "Ung\xFCltige Dezimalstellen"},
        {605, "Index-Datei nicht in Ordnung"},
        {606, "Feld nicht gefunden"},
        {607, "Dateiname fehlerhaft"},
        {608, "Schl\xFCsselfeld nicht in Ordnung"},
        {609, "Tabellennummer nicht im erlaubten Bereich!"},
        {610, "Tabellennummer noch nicht vergeben!"},
        {611, "Formel nicht in Ordnung"},
        {612, "Feld beim Lesen nicht gefunden"},
        {613, "Feldnummer beim Lesen nicht gefunden"},
        {614, "Feld zum Schreiben nicht gefunden"},
        {615, "Feldnummer zum Schreiben nicht gefunden"},
        {800, "Datei laden:"},
        {801, "Zeile "},
        {802, "Aufruf mit: \x0D\x0AZORVAN [<Dateiname>]"},
        {803, "Aufruf mit: \x0D\x0AZORVRUN [<Dateiname>]"},
        {804, "Aufruf mit: \x0D\x0AZORVCOMP [<Dateiname>]"},
        {901, "Nur 9999 Zeilen sind erlaubt!"},
        {902, "Zeile zu lang (max. 254 Zeichen)!"},
        {903, "INCLUDE-Datei nicht gefunden!"},
        {904, "INCLUDE-Verschachtelung verboten!"},
        {905, "Keine ZORVAN\xB2 Datei!"},
        {906, "Programmdatei fehlerhaft!"},
        {907, "Compiliere Zeile"},
        {908, "Programm:"},
        {999, "Programm abgebrochen!"},
};

} // namespace

// Looks the number up by binary search and never fails: the result is a view of a literal, either
// the entry's or the fallback's, so callers can keep it without copying and need no check for an
// empty result. The table is a compile-time constant, so the function also works while other
// globals are still being initialised.
std::string_view MessageText(int number)
{
    // Finds the first entry whose number is not below the one asked for, which need not be the
    // same number. Asking for 209 stops at 209 itself, asking for 250 stops at 300, and asking for
    // 1000 runs to the end of the table. If a number stood in the table twice, the first of the
    // two would be used.
    auto it = std::lower_bound(std::begin(message_table), std::end(message_table), number,
        [](const Entry& e, int n) { return e.number < n; });
    // The end test has to come first, since the end iterator must not be read. The comparison then
    // rejects a mere neighbour: for 250 the search stands on 300, and without this test the caller
    // would get the text of message 300.
    if (it != std::end(message_table) && it->number == number)
        return it->text;
    // Reached for a number in a gap, below 100 or above 999.
    return "UNERWARTETER FEHLER!";
}

} // namespace zorv
