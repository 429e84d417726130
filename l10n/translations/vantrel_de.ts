<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>MessageBoxes</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Informationen</source>
        <translation>Informationen</translation>
    </message>
    <message>
        <source>Warnung</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Bestätigen</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>&amp;Ja</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;Nein</source>
        <translation>&amp;Nein</translation>
    </message>
</context>
<context>
    <name>Shell</name>
    <message>
        <source>Removable Disk</source>
        <translation>Wechseldatenträger</translation>
    </message>
    <message>
        <source>Local Disk</source>
        <translation>Lokaler Datenträger</translation>
    </message>
    <message>
        <source>Network Drive</source>
        <translation>Netzlaufwerk</translation>
    </message>
    <message>
        <source>CD Drive</source>
        <translation>CD-Laufwerk</translation>
    </message>
    <message>
        <source>RAM Disk</source>
        <translation>RAM-Disk</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Laufwerk</translation>
    </message>
    <message>
        <source>Neuer Ordner</source>
        <translation>Neuer Ordner</translation>
    </message>
    <message>
        <source>Neuer Ordner (%1)</source>
        <translation>Neuer Ordner (%1)</translation>
    </message>
    <message>
        <source>Alle Namen bis %1 sind vergeben</source>
        <translation>Alle Namen bis %1 sind vergeben</translation>
    </message>
    <message>
        <source>/ oder \</source>
        <translation>/ oder \</translation>
    </message>
    <message>
        <source>Ein Name darf kein %1 enthalten</source>
        <translation>Ein Name darf kein %1 enthalten</translation>
    </message>
    <message>
        <source>Neuen Ordner in %1 anlegen ist fehlgeschlagen: %2</source>
        <translation>Neuen Ordner in %1 anlegen ist fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>Laufwerk</source>
        <translation>Laufwerk</translation>
    </message>
    <message>
        <source>Dateiordner</source>
        <translation>Dateiordner</translation>
    </message>
    <message>
        <source>Datei</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>%1-Datei</source>
        <translation>%1-Datei</translation>
    </message>
    <message>
        <source>Umbenennen nach %1 ist fehlgeschlagen</source>
        <translation>Umbenennen nach %1 ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Größe</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Typ</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Geändert</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>no system bus</source>
        <translation>kein Systembus</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>%1 Volume</source>
        <translation>%1 Datenträger</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>Unbekannter Fehler</source>
        <translation>Unbekannter Fehler</translation>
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
        <translation>Aufruf: vantrel [--help | --version]
Kopiert eine zufällige Auswahl von Dateien in nummerierte Disk-Ordner.

Vantrel öffnet sein Fenster, in dem Sie die Dateien, den Zielordner und
das Medium wählen; F1 öffnet dort die Hilfe.

  -h, --help     diese Hilfe zeigen und beenden
      --version  Version und Lizenz zeigen und beenden
</translation>
    </message>
    <message>
        <source>cannot open the window: %1</source>
        <translation>das Fenster lässt sich nicht öffnen: %1</translation>
    </message>
    <message>
        <source>no display (neither DISPLAY nor WAYLAND_DISPLAY is set)</source>
        <translation>kein Bildschirm (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt)</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Source folders</source>
        <translation>Quellordner</translation>
    </message>
    <message>
        <source>The folder chosen here shows its files in the file list.</source>
        <translation>Der hier gewählte Ordner zeigt seine Dateien in der Dateiliste.</translation>
    </message>
    <message>
        <source>Source files</source>
        <translation>Quelldateien</translation>
    </message>
    <message>
        <source>Select the files to copy from; Ctrl+A selects all of them.</source>
        <translation>Wählen Sie die Dateien, aus denen kopiert wird; Strg+A wählt alle aus.</translation>
    </message>
    <message>
        <source>Destination folder</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <source>The disk folders Disk001, Disk002 and so on are made in the folder chosen here.</source>
        <translation>Die Disk-Ordner Disk001, Disk002 usw. werden im hier gewählten Ordner angelegt.</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Each disk folder is filled up to the capacity of this medium.</source>
        <translation>Jeder Disk-Ordner wird bis zur Kapazität dieses Mediums gefüllt.</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Copies a random selection of the selected files into disk folders.</source>
        <translation>Kopiert eine zufällige Auswahl der gewählten Dateien in Disk-Ordner.</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>What Vantrel is doing.</source>
        <translation>Was Vantrel gerade tut.</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>How much of the copy is done.</source>
        <translation>Wie viel der Kopie fertig ist.</translation>
    </message>
    <message>
        <source>Make Albums every</source>
        <translation>Alben mit je</translation>
    </message>
    <message>
        <source>Groups the copies of each disk folder into album folders of the number of tracks set beside it.</source>
        <translation>Fasst die Kopien jedes Disk-Ordners in Album-Ordnern mit der daneben eingestellten Zahl von Titeln zusammen.</translation>
    </message>
    <message>
        <source>Tracks per album</source>
        <translation>Titel je Album</translation>
    </message>
    <message>
        <source>Tracks.</source>
        <translation>Titeln.</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source> Source </source>
        <translation> Quelle </translation>
    </message>
    <message>
        <source> Destination </source>
        <translation> Ziel </translation>
    </message>
    <message>
        <source>Free space</source>
        <translation>Freier Platz</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Make Albums every </source>
        <translation>Alben mit je </translation>
    </message>
    <message>
        <source>Verify copies</source>
        <translation>Kopien prüfen</translation>
    </message>
    <message>
        <source>%1 % – Vantrel</source>
        <translation>%1 % – Vantrel</translation>
    </message>
    <message>
        <source>Music files only</source>
        <translation>Nur Musikdateien</translation>
    </message>
    <message>
        <source>A selected folder gives only the music files below it; files selected one by one are always copied.</source>
        <translation>Ein ausgewählter Ordner gibt nur die Musikdateien darunter; einzeln ausgewählte Dateien werden immer kopiert.</translation>
    </message>
    <message>
        <source>Safely remove when done</source>
        <translation>Danach sicher entfernen</translation>
    </message>
    <message>
        <source>After a Copy that ends &quot;Fertig&quot;, the destination&apos;s medium is unmounted and switched off, so it can be pulled.</source>
        <translation>Nach einem Kopieren, das mit „Fertig“ endet, wird das Medium des Ziels ausgehängt und ausgeschaltet, sodass es abgezogen werden kann.</translation>
    </message>
    <message>
        <source>&amp;Ersetzen</source>
        <translation>&amp;Ersetzen</translation>
    </message>
    <message>
        <source>&amp;Hinzufügen</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Abbrechen</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Copying to %1</source>
        <translation>Kopiert nach %1</translation>
    </message>
    <message>
        <source>Kopieren abbrechen?</source>
        <translation>Kopieren abbrechen?</translation>
    </message>
    <message>
        <source>Warte auf das Medium …</source>
        <translation>Warte auf das Medium …</translation>
    </message>
    <message>
        <source>Das Medium ist möglicherweise unvollständig</source>
        <translation>Das Medium ist möglicherweise unvollständig</translation>
    </message>
</context>
<context>
    <name>THelpWindow</name>
    <message>
        <source>Contents</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>Topic</source>
        <translation>Thema</translation>
    </message>
    <message>
        <source>Navigation</source>
        <translation>Navigation</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vorwärts</translation>
    </message>
</context>
<context>
    <name>THookHelpSystem</name>
    <message>
        <source>MS Html Help is not installed on this PC.</source>
        <translation>MS Html Help ist auf diesem PC nicht installiert.</translation>
    </message>
    <message>
        <source>The help file %1 was not found.</source>
        <translation>Die Hilfedatei %1 wurde nicht gefunden.</translation>
    </message>
</context>
<context>
    <name>TJobText</name>
    <message>
        <source>Ungültiges Medium: %1</source>
        <translation>Ungültiges Medium: %1</translation>
    </message>
    <message>
        <source>Ungültige Anzahl Tracks pro Album: %1 (5 bis 50)</source>
        <translation>Ungültige Anzahl Tracks pro Album: %1 (5 bis 50)</translation>
    </message>
    <message>
        <source>Unbekannter Fehler</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Abgebrochen</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Init</source>
        <translation>Init</translation>
    </message>
    <message>
        <source>Ungültige Einstellungen</source>
        <translation>Ungültige Einstellungen</translation>
    </message>
    <message>
        <source>Zumindest ein File auswählen!</source>
        <translation>Zumindest ein File auswählen!</translation>
    </message>
    <message>
        <source>%1 (aus Ordnern nur Musik-Files).</source>
        <translation>%1 (aus Ordnern nur Musik-Files).</translation>
    </message>
    <message>
        <source>Kein File ausgewählt</source>
        <translation>Kein File ausgewählt</translation>
    </message>
    <message>
        <source>Init Filecopy</source>
        <translation>Init Filecopy</translation>
    </message>
    <message>
        <source>Schreibe auf das Medium</source>
        <translation>Schreibe auf das Medium</translation>
    </message>
    <message>
        <source>Lösche Kopien früherer Läufe</source>
        <translation>Lösche Kopien früherer Läufe</translation>
    </message>
    <message>
        <source>Kopien früherer Läufe nicht gelöscht, nichts kopiert:
%1</source>
        <translation>Kopien früherer Läufe nicht gelöscht, nichts kopiert:
%1</translation>
    </message>
    <message>
        <source>Nicht ersetzt</source>
        <translation>Nicht ersetzt</translation>
    </message>
    <message>
        <source>no folder</source>
        <translation>kein Ordner</translation>
    </message>
    <message>
        <source>Ziel ist eine der Quelldateien</source>
        <translation>Ziel ist eine der Quelldateien</translation>
    </message>
    <message>
        <source>Datei hat sich seit dem Einlesen geändert</source>
        <translation>Datei hat sich seit dem Einlesen geändert</translation>
    </message>
    <message>
        <source>kein absoluter Pfad</source>
        <translation>kein absoluter Pfad</translation>
    </message>
    <message>
        <source>Kein gültiger Zielordner: %1: %2</source>
        <translation>Kein gültiger Zielordner: %1: %2</translation>
    </message>
    <message>
        <source>Kein Zielordner</source>
        <translation>Kein Zielordner</translation>
    </message>
    <message>
        <source>Auf das Ziel kann nicht geschrieben werden: %1: %2</source>
        <translation>Auf das Ziel kann nicht geschrieben werden: %1: %2</translation>
    </message>
    <message>
        <source>Ziel schreibgeschützt</source>
        <translation>Ziel schreibgeschützt</translation>
    </message>
    <message>
        <source>Freier Platz am Ziel nicht bekannt: %1: %2</source>
        <translation>Freier Platz am Ziel nicht bekannt: %1: %2</translation>
    </message>
    <message>
        <source>Freier Platz nicht bekannt</source>
        <translation>Freier Platz nicht bekannt</translation>
    </message>
    <message>
        <source>Kopiere Files Disk %1</source>
        <translation>Kopiere Files Disk %1</translation>
    </message>
    <message>
        <source>%1 File(s) wieder deselektiert.</source>
        <translation>%1 File(s) wieder deselektiert.</translation>
    </message>
    <message>
        <source>Ordner nicht lesbar: %1</source>
        <translation>Ordner nicht lesbar: %1</translation>
    </message>
    <message>
        <source>Hole Fileinfos</source>
        <translation>Hole Fileinfos</translation>
    </message>
    <message>
        <source>nicht lesbar</source>
        <translation>nicht lesbar</translation>
    </message>
    <message>
        <source>leer</source>
        <translation>leer</translation>
    </message>
    <message>
        <source>zu groß für das Dateisystem des Ziels</source>
        <translation>zu groß für das Dateisystem des Ziels</translation>
    </message>
    <message>
        <source>zu groß für das Medium</source>
        <translation>zu groß für das Medium</translation>
    </message>
    <message>
        <source>Prüfe die Kopien</source>
        <translation>Prüfe die Kopien</translation>
    </message>
    <message>
        <source>Inhalt auf dem Medium weicht ab</source>
        <translation>Inhalt auf dem Medium weicht ab</translation>
    </message>
    <message>
        <source>Am Ziel sind nur %1 frei, das Medium fasst %2.
Mit &quot;Free space at destination&quot; wird nur der freie Platz gefüllt.
Trotzdem kopieren?</source>
        <translation>Am Ziel sind nur %1 frei, das Medium fasst %2.
Mit &quot;Freier Platz am Ziel&quot; wird nur der freie Platz gefüllt.
Trotzdem kopieren?</translation>
    </message>
    <message>
        <source>Am Ziel liegen schon %1 File(s) in Disk-Ordnern (Disk001 …), davon %2 Kopien früherer Läufe.
Ersetzen: diese Kopien zuerst löschen; andere Files bleiben.
Hinzufügen: die neuen Kopien daneben wieder ab 001 nummerieren.
Trotzdem kopieren?</source>
        <translation>Am Ziel liegen schon %1 File(s) in Disk-Ordnern (Disk001 …), davon %2 Kopien früherer Läufe.
Ersetzen: diese Kopien zuerst löschen; andere Files bleiben.
Hinzufügen: die neuen Kopien daneben wieder ab 001 nummerieren.
Trotzdem kopieren?</translation>
    </message>
    <message>
        <source>noch %1 s</source>
        <translation>noch %1 s</translation>
    </message>
    <message>
        <source>noch %1 min</source>
        <translation>noch %1 min</translation>
    </message>
    <message>
        <source>noch %1 h</source>
        <translation>noch %1 h</translation>
    </message>
    <message>
        <source>noch %1 h %2 min</source>
        <translation>noch %1 h %2 min</translation>
    </message>
    <message>
        <source>%1/%2 Files, %3/%4</source>
        <translation>%1/%2 Files, %3/%4</translation>
    </message>
    <message>
        <source>Prüfe %1</source>
        <translation>Prüfe %1</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>%1 File</translation>
    </message>
    <message>
        <source>%1 Files</source>
        <translation>%1 Files</translation>
    </message>
    <message>
        <source>%1 Disk</source>
        <translation>%1 Disk</translation>
    </message>
    <message>
        <source>%1 Disks</source>
        <translation>%1 Disks</translation>
    </message>
    <message>
        <source>%1 Album</source>
        <translation>%1 Album</translation>
    </message>
    <message>
        <source>%1 Alben</source>
        <translation>%1 Alben</translation>
    </message>
    <message>
        <source>%1 kopiert</source>
        <translation>%1 kopiert</translation>
    </message>
    <message>
        <source>%1 nicht</source>
        <translation>%1 nicht</translation>
    </message>
    <message>
        <source>%1 passen nicht</source>
        <translation>%1 passen nicht</translation>
    </message>
    <message>
        <source>%1 frei</source>
        <translation>%1 frei</translation>
    </message>
    <message>
        <source>%1 anderes File übergangen</source>
        <translation>%1 anderes File übergangen</translation>
    </message>
    <message>
        <source>%1 andere Files übergangen</source>
        <translation>%1 andere Files übergangen</translation>
    </message>
    <message>
        <source>%1 File(s) nicht kopiert.</source>
        <translation>%1 File(s) nicht kopiert.</translation>
    </message>
    <message>
        <source>Das Ziel ist nicht mehr erreichbar: %1: %2</source>
        <translation>Das Ziel ist nicht mehr erreichbar: %1: %2</translation>
    </message>
    <message>
        <source>Das Medium ist voll: %1</source>
        <translation>Das Medium ist voll: %1</translation>
    </message>
    <message>
        <source>%1 File(s) konnten nicht kopiert werden.</source>
        <translation>%1 File(s) konnten nicht kopiert werden.</translation>
    </message>
    <message>
        <source>Schreiben auf das Medium fehlgeschlagen: %1: %2</source>
        <translation>Schreiben auf das Medium fehlgeschlagen: %1: %2</translation>
    </message>
    <message>
        <source>Ziel verloren</source>
        <translation>Ziel verloren</translation>
    </message>
    <message>
        <source>Fertig mit Fehlern</source>
        <translation>Fertig mit Fehlern</translation>
    </message>
    <message>
        <source>Fertig</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>%1,%2 MB</source>
        <translation>%1,%2 MB</translation>
    </message>
    <message>
        <source>%1,%2 GB</source>
        <translation>%1,%2 GB</translation>
    </message>
    <message>
        <source>Das Medium fasst vermutlich weniger, als es angibt: nach etwa %1 dieses Laufs hat es keine Daten mehr behalten.</source>
        <translation>Das Medium fasst vermutlich weniger, als es angibt: nach etwa %1 dieses Laufs hat es keine Daten mehr behalten.</translation>
    </message>
    <message>
        <source>leads to another folder now (medium removed or unmounted?)</source>
        <translation>führt jetzt zu einem anderen Ordner (Medium entfernt oder ausgehängt?)</translation>
    </message>
    <message>
        <source>leads to another folder now (medium removed?)</source>
        <translation>führt jetzt zu einem anderen Ordner (Medium entfernt?)</translation>
    </message>
    <message>
        <source>das Dateisystem meldet keine Größe</source>
        <translation>das Dateisystem meldet keine Größe</translation>
    </message>
    <message>
        <source>verglichen mit dem Zwischenspeicher des Systems, nicht vom Medium gelesen</source>
        <translation>verglichen mit dem Zwischenspeicher des Systems, nicht vom Medium gelesen</translation>
    </message>
    <message>
        <source>Ordner ist einer der Diskordner dieses Laufs: %1</source>
        <translation>Ordner ist einer der Diskordner dieses Laufs: %1</translation>
    </message>
    <message>
        <source>ist ein Link; Disk- und Albumordner werden nie über einen Link benutzt</source>
        <translation>ist ein Link; Disk- und Albumordner werden nie über einen Link benutzt</translation>
    </message>
</context>
<context>
    <name>TMedium</name>
    <message>
        <source>74 min / 650 MB</source>
        <translation>74 Min. / 650 MB</translation>
    </message>
    <message>
        <source>80 min / 700 MB</source>
        <translation>80 Min. / 700 MB</translation>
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
        <translation>DVD / 4,7 GB</translation>
    </message>
    <message>
        <source>DVD DL / 8.5 GB</source>
        <translation>DVD DL / 8,5 GB</translation>
    </message>
    <message>
        <source>BD / 25 GB</source>
        <translation>BD / 25 GB</translation>
    </message>
    <message>
        <source>Free space at destination</source>
        <translation>Freier Platz am Ziel</translation>
    </message>
</context>
<context>
    <name>TRemoval</name>
    <message>
        <source>Werfe das Medium aus …</source>
        <translation>Werfe das Medium aus …</translation>
    </message>
    <message>
        <source>Das Medium kann jetzt entfernt werden</source>
        <translation>Das Medium kann jetzt entfernt werden</translation>
    </message>
    <message>
        <source>Nicht ausgeworfen: %1</source>
        <translation>Nicht ausgeworfen: %1</translation>
    </message>
    <message>
        <source>After a Copy that ends &quot;Fertig&quot;, unmounts the destination&apos;s stick or card and switches it off, so it can be pulled at once.</source>
        <translation>Hängt nach einem Kopieren, das mit „Fertig“ endet, den Stick oder die Karte des Ziels aus und schaltet sie aus, sodass sie sofort abgezogen werden können.</translation>
    </message>
    <message>
        <source>Needs UDisks2, the system&apos;s disk service, which cannot be reached: %1</source>
        <translation>Braucht UDisks2, den Datenträgerdienst des Systems, der nicht erreichbar ist: %1</translation>
    </message>
    <message>
        <source>das Medium wird noch benutzt</source>
        <translation>das Medium wird noch benutzt</translation>
    </message>
    <message>
        <source>nicht erlaubt</source>
        <translation>nicht erlaubt</translation>
    </message>
    <message>
        <source>UDisks2 antwortet nicht</source>
        <translation>UDisks2 antwortet nicht</translation>
    </message>
    <message>
        <source> (nicht ausgeschaltet: %1)</source>
        <translation> (nicht ausgeschaltet: %1)</translation>
    </message>
    <message>
        <source>asking it …</source>
        <translation>wird gefragt …</translation>
    </message>
    <message>
        <source>UDisks2 ist nicht erreichbar: %1</source>
        <translation>UDisks2 ist nicht erreichbar: %1</translation>
    </message>
    <message>
        <source>%1 liegt auf keinem Medium, das sich entfernen lässt</source>
        <translation>%1 liegt auf keinem Medium, das sich entfernen lässt</translation>
    </message>
    <message>
        <source>After a Copy that ends &quot;Fertig&quot;, asks Windows to eject the destination&apos;s stick or card (as &quot;Safely Remove Hardware&quot; does), so it can be pulled at once.</source>
        <translation>Bittet Windows nach einem Kopieren, das mit „Fertig“ endet, den Stick oder die Karte des Ziels auszuwerfen (wie „Hardware sicher entfernen“), sodass sie sofort abgezogen werden können.</translation>
    </message>
    <message>
        <source>kein Medium, das sich entfernen lässt</source>
        <translation>kein Medium, das sich entfernen lässt</translation>
    </message>
    <message>
        <source>das Medium wird noch benutzt (%1)</source>
        <translation>das Medium wird noch benutzt (%1)</translation>
    </message>
    <message>
        <source>Windows lehnt ab (Veto %1)</source>
        <translation>Windows lehnt ab (Veto %1)</translation>
    </message>
    <message>
        <source>Windows lehnt ab (CONFIGRET %1)</source>
        <translation>Windows lehnt ab (CONFIGRET %1)</translation>
    </message>
    <message>
        <source>kein Speicher</source>
        <translation>kein Speicher</translation>
    </message>
    <message>
        <source>kein Thread für die Anfrage</source>
        <translation>kein Thread für die Anfrage</translation>
    </message>
</context>
<context>
    <name>TShellItemMenu</name>
    <message>
        <source>Ö&amp;ffnen</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Umbenennen</source>
        <translation>&amp;Umbenennen</translation>
    </message>
    <message>
        <source>&amp;Neuer Ordner</source>
        <translation>&amp;Neuer Ordner</translation>
    </message>
    <message>
        <source>&amp;Eigenschaften</source>
        <translation>&amp;Eigenschaften</translation>
    </message>
</context>
<context>
    <name>TShellPropertiesDialog</name>
    <message>
        <source>Eigenschaften von %1</source>
        <translation>Eigenschaften von %1</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Ordner:</source>
        <translation>Ordner:</translation>
    </message>
    <message>
        <source>Größe:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>%1 (%2 Bytes)</source>
        <translation>%1 (%2 Bytes)</translation>
    </message>
    <message>
        <source>Typ:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <source>Geändert:</source>
        <translation>Geändert:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
