#pragma once

// The program's texts are Chinese. fontconfig chooses the face for Han
// characters by the user's language, and under a C or English locale it gives
// the Japanese forms of the CJK faces (e.g. 关, 说, 直 drawn the Japanese way).
// This puts the Simplified Chinese face right after the desktop's own family
// in the application font, so Latin text keeps the desktop's face and every
// Han character takes the Chinese form; where that face is missing, fontconfig
// falls back as before. Call once, after the QApplication exists.
void useChineseInterfaceFont();
