<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>MessageBoxes</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Informationen</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Warnung</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Bestätigen</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>&amp;Ja</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;Nein</source>
        <translation>&amp;No</translation>
    </message>
</context>
<context>
    <name>Shell</name>
    <message>
        <source>Removable Disk</source>
        <translation>Removable Disk</translation>
    </message>
    <message>
        <source>Local Disk</source>
        <translation>Local Disk</translation>
    </message>
    <message>
        <source>Network Drive</source>
        <translation>Network Drive</translation>
    </message>
    <message>
        <source>CD Drive</source>
        <translation>CD Drive</translation>
    </message>
    <message>
        <source>RAM Disk</source>
        <translation>RAM Disk</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Drive</translation>
    </message>
    <message>
        <source>Neuer Ordner</source>
        <translation>New folder</translation>
    </message>
    <message>
        <source>Neuer Ordner (%1)</source>
        <translation>New folder (%1)</translation>
    </message>
    <message>
        <source>Alle Namen bis %1 sind vergeben</source>
        <translation>All names up to %1 are taken</translation>
    </message>
    <message>
        <source>/ oder \</source>
        <translation>/ or \</translation>
    </message>
    <message>
        <source>Ein Name darf kein %1 enthalten</source>
        <translation>A name must not contain %1</translation>
    </message>
    <message>
        <source>Neuen Ordner in %1 anlegen ist fehlgeschlagen: %2</source>
        <translation>Making a new folder in %1 failed: %2</translation>
    </message>
    <message>
        <source>Laufwerk</source>
        <translation>Drive</translation>
    </message>
    <message>
        <source>Dateiordner</source>
        <translation>File folder</translation>
    </message>
    <message>
        <source>Datei</source>
        <translation>File</translation>
    </message>
    <message>
        <source>%1-Datei</source>
        <translation>%1 File</translation>
    </message>
    <message>
        <source>Umbenennen nach %1 ist fehlgeschlagen</source>
        <translation>Renaming to %1 failed</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Größe</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Typ</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Geändert</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>no system bus</source>
        <translation>no system bus</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>bytes</translation>
    </message>
    <message>
        <source>%1 Volume</source>
        <translation>%1 Volume</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>Unbekannter Fehler</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>TCommandLine</name>
    <message>
        <source>Usage: vantrel [--help | --version]
Copy a random selection of files into numbered disk folders.

Vantrel opens its window, in which you pick the files, the destination
folder and the medium; F1 there opens the help.

  -h, --help     show this help and exit
      --version  show the version and licence and exit
</source>
        <translation>Usage: vantrel [--help | --version]
Copy a random selection of files into numbered disk folders.

Vantrel opens its window, in which you pick the files, the destination
folder and the medium; F1 there opens the help.

  -h, --help     show this help and exit
      --version  show the version and licence and exit
</translation>
    </message>
    <message>
        <source>cannot open the window: %1</source>
        <translation>cannot open the window: %1</translation>
    </message>
    <message>
        <source>no display (neither DISPLAY nor WAYLAND_DISPLAY is set)</source>
        <translation>no display (neither DISPLAY nor WAYLAND_DISPLAY is set)</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Source</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Destination</translation>
    </message>
    <message>
        <source>Source folders</source>
        <translation>Source folders</translation>
    </message>
    <message>
        <source>The folder chosen here shows its files in the file list.</source>
        <translation>The folder chosen here shows its files in the file list.</translation>
    </message>
    <message>
        <source>Source files</source>
        <translation>Source files</translation>
    </message>
    <message>
        <source>Select the files to copy from; Ctrl+A selects all of them.</source>
        <translation>Select the files to copy from; Ctrl+A selects all of them.</translation>
    </message>
    <message>
        <source>Destination folder</source>
        <translation>Destination folder</translation>
    </message>
    <message>
        <source>The disk folders Disk001, Disk002 and so on are made in the folder chosen here.</source>
        <translation>The disk folders Disk001, Disk002 and so on are made in the folder chosen here.</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Each disk folder is filled up to the capacity of this medium.</source>
        <translation>Each disk folder is filled up to the capacity of this medium.</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Copies a random selection of the selected files into disk folders.</source>
        <translation>Copies a random selection of the selected files into disk folders.</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>What Vantrel is doing.</source>
        <translation>What Vantrel is doing.</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>How much of the copy is done.</source>
        <translation>How much of the copy is done.</translation>
    </message>
    <message>
        <source>Make Albums every</source>
        <translation>Make Albums every</translation>
    </message>
    <message>
        <source>Groups the copies of each disk folder into album folders of the number of tracks set beside it.</source>
        <translation>Groups the copies of each disk folder into album folders of the number of tracks set beside it.</translation>
    </message>
    <message>
        <source>Tracks per album</source>
        <translation>Tracks per album</translation>
    </message>
    <message>
        <source>Tracks.</source>
        <translation>Tracks.</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source> Source </source>
        <translation> Source </translation>
    </message>
    <message>
        <source> Destination </source>
        <translation> Destination </translation>
    </message>
    <message>
        <source>Free space</source>
        <translation>Free space</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>Make Albums every </source>
        <translation>Make Albums every </translation>
    </message>
    <message>
        <source>Verify copies</source>
        <translation>Verify copies</translation>
    </message>
    <message>
        <source>%1 % – Vantrel</source>
        <translation>%1 % – Vantrel</translation>
    </message>
    <message>
        <source>Music files only</source>
        <translation>Music files only</translation>
    </message>
    <message>
        <source>A selected folder gives only the music files below it; files selected one by one are always copied.</source>
        <translation>A selected folder gives only the music files below it; files selected one by one are always copied.</translation>
    </message>
    <message>
        <source>Safely remove when done</source>
        <translation>Safely remove when done</translation>
    </message>
    <message>
        <source>After a Copy that ends &quot;Fertig&quot;, the destination&apos;s medium is unmounted and switched off, so it can be pulled.</source>
        <translation>After a Copy that ends &quot;Done&quot;, the destination&apos;s medium is unmounted and switched off, so it can be pulled.</translation>
    </message>
    <message>
        <source>&amp;Ersetzen</source>
        <translation>&amp;Replace</translation>
    </message>
    <message>
        <source>&amp;Hinzufügen</source>
        <translation>&amp;Add</translation>
    </message>
    <message>
        <source>&amp;Abbrechen</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Copying to %1</source>
        <translation>Copying to %1</translation>
    </message>
    <message>
        <source>Kopieren abbrechen?</source>
        <translation>Stop copying?</translation>
    </message>
    <message>
        <source>Warte auf das Medium …</source>
        <translation>Waiting for the medium …</translation>
    </message>
    <message>
        <source>Das Medium ist möglicherweise unvollständig</source>
        <translation>The medium may be incomplete</translation>
    </message>
</context>
<context>
    <name>THelpWindow</name>
    <message>
        <source>Contents</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>Topic</source>
        <translation>Topic</translation>
    </message>
    <message>
        <source>Navigation</source>
        <translation>Navigation</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Forward</translation>
    </message>
</context>
<context>
    <name>THookHelpSystem</name>
    <message>
        <source>MS Html Help is not installed on this PC.</source>
        <translation>MS Html Help is not installed on this PC.</translation>
    </message>
    <message>
        <source>The help file %1 was not found.</source>
        <translation>The help file %1 was not found.</translation>
    </message>
</context>
<context>
    <name>TJobText</name>
    <message>
        <source>Ungültiges Medium: %1</source>
        <translation>Invalid medium: %1</translation>
    </message>
    <message>
        <source>Ungültige Anzahl Tracks pro Album: %1 (5 bis 50)</source>
        <translation>Invalid number of tracks per album: %1 (5 to 50)</translation>
    </message>
    <message>
        <source>Unbekannter Fehler</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Abgebrochen</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>Init</source>
        <translation>Starting</translation>
    </message>
    <message>
        <source>Ungültige Einstellungen</source>
        <translation>Invalid settings</translation>
    </message>
    <message>
        <source>Zumindest ein File auswählen!</source>
        <translation>Select at least one file!</translation>
    </message>
    <message>
        <source>%1 (aus Ordnern nur Musik-Files).</source>
        <translation>%1 (only music files from folders).</translation>
    </message>
    <message>
        <source>Kein File ausgewählt</source>
        <translation>No file selected</translation>
    </message>
    <message>
        <source>Init Filecopy</source>
        <translation>Starting to copy</translation>
    </message>
    <message>
        <source>Schreibe auf das Medium</source>
        <translation>Writing to the medium</translation>
    </message>
    <message>
        <source>Lösche Kopien früherer Läufe</source>
        <translation>Removing copies of earlier runs</translation>
    </message>
    <message>
        <source>Kopien früherer Läufe nicht gelöscht, nichts kopiert:
%1</source>
        <translation>Copies of earlier runs not removed, nothing copied:
%1</translation>
    </message>
    <message>
        <source>Nicht ersetzt</source>
        <translation>Not replaced</translation>
    </message>
    <message>
        <source>no folder</source>
        <translation>no folder</translation>
    </message>
    <message>
        <source>Ziel ist eine der Quelldateien</source>
        <translation>the target is one of the source files</translation>
    </message>
    <message>
        <source>Datei hat sich seit dem Einlesen geändert</source>
        <translation>the file has changed since it was read</translation>
    </message>
    <message>
        <source>kein absoluter Pfad</source>
        <translation>no absolute path</translation>
    </message>
    <message>
        <source>Kein gültiger Zielordner: %1: %2</source>
        <translation>No valid destination folder: %1: %2</translation>
    </message>
    <message>
        <source>Kein Zielordner</source>
        <translation>No destination folder</translation>
    </message>
    <message>
        <source>Auf das Ziel kann nicht geschrieben werden: %1: %2</source>
        <translation>The destination cannot be written to: %1: %2</translation>
    </message>
    <message>
        <source>Ziel schreibgeschützt</source>
        <translation>Destination write-protected</translation>
    </message>
    <message>
        <source>Freier Platz am Ziel nicht bekannt: %1: %2</source>
        <translation>Free space at the destination not known: %1: %2</translation>
    </message>
    <message>
        <source>Freier Platz nicht bekannt</source>
        <translation>Free space not known</translation>
    </message>
    <message>
        <source>Kopiere Files Disk %1</source>
        <translation>Copying files, disk %1</translation>
    </message>
    <message>
        <source>%1 File(s) wieder deselektiert.</source>
        <translation>%1 file(s) deselected again.</translation>
    </message>
    <message>
        <source>Ordner nicht lesbar: %1</source>
        <translation>Folder not readable: %1</translation>
    </message>
    <message>
        <source>Hole Fileinfos</source>
        <translation>Getting file information</translation>
    </message>
    <message>
        <source>nicht lesbar</source>
        <translation>not readable</translation>
    </message>
    <message>
        <source>leer</source>
        <translation>empty</translation>
    </message>
    <message>
        <source>zu groß für das Dateisystem des Ziels</source>
        <translation>too large for the destination&apos;s file system</translation>
    </message>
    <message>
        <source>zu groß für das Medium</source>
        <translation>too large for the medium</translation>
    </message>
    <message>
        <source>Prüfe die Kopien</source>
        <translation>Checking the copies</translation>
    </message>
    <message>
        <source>Inhalt auf dem Medium weicht ab</source>
        <translation>content on the medium differs</translation>
    </message>
    <message>
        <source>Am Ziel sind nur %1 frei, das Medium fasst %2.
Mit &quot;Free space at destination&quot; wird nur der freie Platz gefüllt.
Trotzdem kopieren?</source>
        <translation>Only %1 are free at the destination; the medium holds %2.
With &quot;Free space at destination&quot; only the free space is filled.
Copy anyway?</translation>
    </message>
    <message>
        <source>Am Ziel liegen schon %1 File(s) in Disk-Ordnern (Disk001 …), davon %2 Kopien früherer Läufe.
Ersetzen: diese Kopien zuerst löschen; andere Files bleiben.
Hinzufügen: die neuen Kopien daneben wieder ab 001 nummerieren.
Trotzdem kopieren?</source>
        <translation>The destination already holds %1 file(s) in disk folders (Disk001 …), %2 of them copies of earlier runs.
Replace: remove these copies first; other files stay.
Add: number the new copies beside them from 001 again.
Copy anyway?</translation>
    </message>
    <message>
        <source>noch %1 s</source>
        <translation>%1 s left</translation>
    </message>
    <message>
        <source>noch %1 min</source>
        <translation>%1 min left</translation>
    </message>
    <message>
        <source>noch %1 h</source>
        <translation>%1 h left</translation>
    </message>
    <message>
        <source>noch %1 h %2 min</source>
        <translation>%1 h %2 min left</translation>
    </message>
    <message>
        <source>%1/%2 Files, %3/%4</source>
        <translation>%1/%2 files, %3/%4</translation>
    </message>
    <message>
        <source>Prüfe %1</source>
        <translation>Checking %1</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>%1 file</translation>
    </message>
    <message>
        <source>%1 Files</source>
        <translation>%1 files</translation>
    </message>
    <message>
        <source>%1 Disk</source>
        <translation>%1 disk</translation>
    </message>
    <message>
        <source>%1 Disks</source>
        <translation>%1 disks</translation>
    </message>
    <message>
        <source>%1 Album</source>
        <translation>%1 album</translation>
    </message>
    <message>
        <source>%1 Alben</source>
        <translation>%1 albums</translation>
    </message>
    <message>
        <source>%1 kopiert</source>
        <translation>%1 copied</translation>
    </message>
    <message>
        <source>%1 nicht</source>
        <translation>%1 not copied</translation>
    </message>
    <message>
        <source>%1 passen nicht</source>
        <translation>%1 do not fit</translation>
    </message>
    <message>
        <source>%1 frei</source>
        <translation>%1 free</translation>
    </message>
    <message>
        <source>%1 anderes File übergangen</source>
        <translation>%1 other file passed over</translation>
    </message>
    <message>
        <source>%1 andere Files übergangen</source>
        <translation>%1 other files passed over</translation>
    </message>
    <message>
        <source>%1 File(s) nicht kopiert.</source>
        <translation>%1 file(s) not copied.</translation>
    </message>
    <message>
        <source>Das Ziel ist nicht mehr erreichbar: %1: %2</source>
        <translation>The destination can no longer be reached: %1: %2</translation>
    </message>
    <message>
        <source>Das Medium ist voll: %1</source>
        <translation>The medium is full: %1</translation>
    </message>
    <message>
        <source>%1 File(s) konnten nicht kopiert werden.</source>
        <translation>%1 file(s) could not be copied.</translation>
    </message>
    <message>
        <source>Schreiben auf das Medium fehlgeschlagen: %1: %2</source>
        <translation>Writing to the medium failed: %1: %2</translation>
    </message>
    <message>
        <source>Ziel verloren</source>
        <translation>Destination lost</translation>
    </message>
    <message>
        <source>Fertig mit Fehlern</source>
        <translation>Done with errors</translation>
    </message>
    <message>
        <source>Fertig</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>%1,%2 MB</source>
        <translation>%1.%2 MB</translation>
    </message>
    <message>
        <source>%1,%2 GB</source>
        <translation>%1.%2 GB</translation>
    </message>
    <message>
        <source>Das Medium fasst vermutlich weniger, als es angibt: nach etwa %1 dieses Laufs hat es keine Daten mehr behalten.</source>
        <translation>The medium probably holds less than it claims: after about %1 of this run it kept no more data.</translation>
    </message>
    <message>
        <source>leads to another folder now (medium removed or unmounted?)</source>
        <translation>leads to another folder now (medium removed or unmounted?)</translation>
    </message>
    <message>
        <source>leads to another folder now (medium removed?)</source>
        <translation>leads to another folder now (medium removed?)</translation>
    </message>
    <message>
        <source>das Dateisystem meldet keine Größe</source>
        <translation>the file system reports no size</translation>
    </message>
    <message>
        <source>verglichen mit dem Zwischenspeicher des Systems, nicht vom Medium gelesen</source>
        <translation>compared with the system&apos;s cache, not read from the medium</translation>
    </message>
    <message>
        <source>Ordner ist einer der Diskordner dieses Laufs: %1</source>
        <translation>Folder is one of this run&apos;s disk folders: %1</translation>
    </message>
    <message>
        <source>ist ein Link; Disk- und Albumordner werden nie über einen Link benutzt</source>
        <translation>is a link; disk and album folders are never used through a link</translation>
    </message>
</context>
<context>
    <name>TMedium</name>
    <message>
        <source>74 min / 650 MB</source>
        <translation>74 min / 650 MB</translation>
    </message>
    <message>
        <source>80 min / 700 MB</source>
        <translation>80 min / 700 MB</translation>
    </message>
    <message>
        <source>32 MB</source>
        <translation>32 MB</translation>
    </message>
    <message>
        <source>64 MB</source>
        <translation>64 MB</translation>
    </message>
    <message>
        <source>DVD / 4.7 GB</source>
        <translation>DVD / 4.7 GB</translation>
    </message>
    <message>
        <source>DVD DL / 8.5 GB</source>
        <translation>DVD DL / 8.5 GB</translation>
    </message>
    <message>
        <source>BD / 25 GB</source>
        <translation>BD / 25 GB</translation>
    </message>
    <message>
        <source>Free space at destination</source>
        <translation>Free space at destination</translation>
    </message>
</context>
<context>
    <name>TRemoval</name>
    <message>
        <source>Werfe das Medium aus …</source>
        <translation>Ejecting the medium …</translation>
    </message>
    <message>
        <source>Das Medium kann jetzt entfernt werden</source>
        <translation>The medium can be removed now</translation>
    </message>
    <message>
        <source>Nicht ausgeworfen: %1</source>
        <translation>Not ejected: %1</translation>
    </message>
    <message>
        <source>After a Copy that ends &quot;Fertig&quot;, unmounts the destination&apos;s stick or card and switches it off, so it can be pulled at once.</source>
        <translation>After a Copy that ends &quot;Done&quot;, unmounts the destination&apos;s stick or card and switches it off, so it can be pulled at once.</translation>
    </message>
    <message>
        <source>Needs UDisks2, the system&apos;s disk service, which cannot be reached: %1</source>
        <translation>Needs UDisks2, the system&apos;s disk service, which cannot be reached: %1</translation>
    </message>
    <message>
        <source>das Medium wird noch benutzt</source>
        <translation>the medium is still in use</translation>
    </message>
    <message>
        <source>nicht erlaubt</source>
        <translation>not allowed</translation>
    </message>
    <message>
        <source>UDisks2 antwortet nicht</source>
        <translation>UDisks2 does not answer</translation>
    </message>
    <message>
        <source> (nicht ausgeschaltet: %1)</source>
        <translation> (not switched off: %1)</translation>
    </message>
    <message>
        <source>asking it …</source>
        <translation>asking it …</translation>
    </message>
    <message>
        <source>UDisks2 ist nicht erreichbar: %1</source>
        <translation>UDisks2 cannot be reached: %1</translation>
    </message>
    <message>
        <source>%1 liegt auf keinem Medium, das sich entfernen lässt</source>
        <translation>%1 is on no medium that can be removed</translation>
    </message>
    <message>
        <source>After a Copy that ends &quot;Fertig&quot;, asks Windows to eject the destination&apos;s stick or card (as &quot;Safely Remove Hardware&quot; does), so it can be pulled at once.</source>
        <translation>After a Copy that ends &quot;Done&quot;, asks Windows to eject the destination&apos;s stick or card (as &quot;Safely Remove Hardware&quot; does), so it can be pulled at once.</translation>
    </message>
    <message>
        <source>kein Medium, das sich entfernen lässt</source>
        <translation>no medium that can be removed</translation>
    </message>
    <message>
        <source>das Medium wird noch benutzt (%1)</source>
        <translation>the medium is still in use (%1)</translation>
    </message>
    <message>
        <source>Windows lehnt ab (Veto %1)</source>
        <translation>Windows refuses (veto %1)</translation>
    </message>
    <message>
        <source>Windows lehnt ab (CONFIGRET %1)</source>
        <translation>Windows refuses (CONFIGRET %1)</translation>
    </message>
    <message>
        <source>kein Speicher</source>
        <translation>no memory</translation>
    </message>
    <message>
        <source>kein Thread für die Anfrage</source>
        <translation>no thread for the request</translation>
    </message>
</context>
<context>
    <name>TShellItemMenu</name>
    <message>
        <source>Ö&amp;ffnen</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>&amp;Umbenennen</source>
        <translation>Rena&amp;me</translation>
    </message>
    <message>
        <source>&amp;Neuer Ordner</source>
        <translation>New &amp;Folder</translation>
    </message>
    <message>
        <source>&amp;Eigenschaften</source>
        <translation>P&amp;roperties</translation>
    </message>
</context>
<context>
    <name>TShellPropertiesDialog</name>
    <message>
        <source>Eigenschaften von %1</source>
        <translation>%1 Properties</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Ordner:</source>
        <translation>Folder:</translation>
    </message>
    <message>
        <source>Größe:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>%1 (%2 Bytes)</source>
        <translation>%1 (%2 bytes)</translation>
    </message>
    <message>
        <source>Typ:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>Geändert:</source>
        <translation>Modified:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
