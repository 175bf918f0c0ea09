# The installer's own texts, in English and Czech; MUI2 brings the rest of the wizard's texts.

LangString Done ${LANG_ENGLISH} "Kordava ${VERSION_TEXT} is now among the screen savers of Windows."
LangString Done ${LANG_CZECH} "Kordava ${VERSION_TEXT} je nyní mezi spořiči obrazovky Windows."

LangString MakeMySaver ${LANG_ENGLISH} "Make Kordava my screen saver"
LangString MakeMySaver ${LANG_CZECH} "Nastavit Kordavu jako můj spořič obrazovky"

LangString OpenSettings ${LANG_ENGLISH} "Open the settings of Kordava"
LangString OpenSettings ${LANG_CZECH} "Otevřít nastavení Kordavy"

LangString SaverEnded ${LANG_ENGLISH} "Kordava was running; it has been ended so that its file could be replaced."
LangString SaverEnded ${LANG_CZECH} "Kordava byla spuštěná; byla ukončena, aby bylo možné nahradit její soubor."

LangString AtNextStart ${LANG_ENGLISH} "Kordava.scr is in use and will be replaced when Windows starts next time."
LangString AtNextStart ${LANG_CZECH} "Soubor Kordava.scr se právě používá; nahradí se při příštím spuštění Windows."

LangString NeedsAdmin ${LANG_ENGLISH} "Installing Kordava needs administrator rights: screen savers live in the Windows system folder."
LangString NeedsAdmin ${LANG_CZECH} "Instalace Kordavy vyžaduje práva správce: spořiče obrazovky jsou ve složce systému Windows."

LangString CannotWrite ${LANG_ENGLISH} "Kordava could not be copied into $SYSDIR: a file there cannot be written. The installation has been stopped."
LangString CannotWrite ${LANG_CZECH} "Kordavu nebylo možné zkopírovat do složky $SYSDIR: soubor v ní nelze zapsat. Instalace byla zastavena."

LangString AlreadyRunning ${LANG_ENGLISH} "The Kordava installer is already running."
LangString AlreadyRunning ${LANG_CZECH} "Instalátor Kordavy už běží."

LangString RemoveSettings ${LANG_ENGLISH} "Remove your Kordava settings too?"
LangString RemoveSettings ${LANG_CZECH} "Odstranit také vaše nastavení Kordavy?"
