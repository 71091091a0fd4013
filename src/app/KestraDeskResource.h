#pragma once
// Template and control ids of the application's dialogs. The numbers are the
// ones the chip maker's documents and the end-to-end scripts name.

// Templates.
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_KESTRADESK_DIALOG = 102;
constexpr int IDD_PATH_SELECT = 130;

// Main dialog.
constexpr int IDC_LOGO_AREA = 1015;
constexpr int IDC_CHIP = 1022;
constexpr int IDC_APROM_HOLDER = 1026;
constexpr int IDC_LDROM_HOLDER = 1027;
constexpr int IDC_DATAF_HOLDER = 1028;
constexpr int IDC_SPIF_HOLDER = 1029;
constexpr int IDC_MENU_BUTTON = 1030;
constexpr int IDC_ABOUT_BUTTON = 1031;  // opens the About box, as F1 does
constexpr int IDC_OPEN_PREVIOUS = 1032;  // a re-order: the chip, images and words of a finished order
constexpr int IDC_LOGO_WND = 11234;  // made at run time over IDC_LOGO_AREA

// Window menu entry of the About box; system commands compare with the four
// lowest bits cleared.
constexpr int IDM_ABOUTBOX = 0x0010;

// Chip menu commands: 10240 + position in the chip list.
constexpr int ID_CHIP_FIRST = 10240;
constexpr int ID_CHIP_LAST = 14336;

// Image selector (child dialog).
constexpr int IDC_SELECT_BROWSER = 1003;
constexpr int IDC_SELECT_ENABLE = 1023;
constexpr int IDC_SELECT_PATH = 1024;
constexpr int IDC_SELECT_INFO = 1025;

// About box.
constexpr int IDC_ABOUT_ICON = 1001;
constexpr int IDC_ABOUT_VERSION = 1002;

// The per-user store of the application: organization "Corvane", this
// module name, section "Kestra".
inline constexpr const char* kKestraDeskModule = "KestraDesk";
inline constexpr const char* kKestraSection = "Kestra";
