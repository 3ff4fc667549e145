#pragma once

// The product's home page, opened by "官网".
inline constexpr char HomePage[] = "https://belvora.org/";
// The user's help, in the program folder.
inline constexpr char HelpFileName[] = "belvora.html";
inline constexpr char MainCaption[] = "Belvora V" BELVORA_VERSION;
