/*
 * Looks up the words a screen reader speaks for picture-only controls, from a constant table
 * indexed first by language type and then by AccessibleNameKey. AccessibleNameKeyForId maps an
 * element's description id to a key by scanning kIdKeys. AccessibleName then turns that key and a
 * language type into text, so a caller uses the two in that order and treats -1 from the first as
 * "no spoken name". Both read only constant data and keep no state.
 */
#include "app/accessible_names.h"

namespace app {
namespace {

// Close, Minimise, More options, Fewer options, Loading, Install folder, Help.
constexpr const wchar_t* kNames[kAccessibleNameLanguages][kNameKeyCount] = {
    /* 0 zh-CN */ {L"关闭", L"最小化", L"更多选项", L"收起选项", L"正在加载", L"安装目录", L"帮助"},
    /* 1 en */ {L"Close", L"Minimise", L"More options", L"Fewer options", L"Loading",
                L"Install folder", L"Help"},
    /* 2 ko */ {L"닫기", L"최소화", L"옵션 더 보기", L"옵션 접기", L"로드 중", L"설치 폴더", L"도움말"},
    /* 3 ja */ {L"閉じる", L"最小化", L"その他のオプション", L"オプションを閉じる", L"読み込み中",
                L"インストール先フォルダー", L"ヘルプ"},
    /* 4 vi */ {L"Đóng", L"Thu nhỏ", L"Thêm tùy chọn", L"Ẩn tùy chọn", L"Đang tải",
                L"Thư mục cài đặt", L"Trợ giúp"},
    /* 5 ru */ {L"Закрыть", L"Свернуть", L"Дополнительные параметры", L"Скрыть параметры",
                L"Загрузка", L"Папка установки", L"Справка"},
    /* 6 de */ {L"Schließen", L"Minimieren", L"Weitere Optionen", L"Weniger Optionen", L"Wird geladen",
                L"Installationsordner", L"Hilfe"},
    /* 7 fr */ {L"Fermer", L"Réduire", L"Plus d'options", L"Moins d'options", L"Chargement",
                L"Dossier d'installation", L"Aide"},
    /* 8 tl */ {L"Isara", L"I-minimize", L"Higit pang opsyon", L"Mas kaunting opsyon", L"Naglo-load",
                L"Folder ng pag-install", L"Tulong"},
    /* 9 ms */ {L"Tutup", L"Minimumkan", L"Lebih banyak pilihan", L"Kurang pilihan", L"Memuatkan",
                L"Folder pemasangan", L"Bantuan"},
    /* 10 pt */ {L"Fechar", L"Minimizar", L"Mais opções", L"Menos opções", L"Carregando",
                 L"Pasta de instalação", L"Ajuda"},
    /* 11 th */ {L"ปิด", L"ย่อ", L"ตัวเลือกเพิ่มเติม", L"ซ่อนตัวเลือก", L"กำลังโหลด",
                 L"โฟลเดอร์ติดตั้ง", L"ช่วยเหลือ"},
    /* 12 es */ {L"Cerrar", L"Minimizar", L"Más opciones", L"Menos opciones", L"Cargando",
                 L"Carpeta de instalación", L"Ayuda"},
    /* 13 id */ {L"Tutup", L"Perkecil", L"Opsi lainnya", L"Sembunyikan opsi", L"Memuat",
                 L"Folder instalasi", L"Bantuan"},
    /* 14 zh-TW */ {L"關閉", L"最小化", L"更多選項", L"收起選項", L"正在載入", L"安裝目錄", L"說明"},
    /* 15 pl */ {L"Zamknij", L"Minimalizuj", L"Więcej opcji", L"Mniej opcji", L"Ładowanie",
                 L"Folder instalacji", L"Pomoc"},
    /* 16 tr */ {L"Kapat", L"Simge durumuna küçült", L"Daha fazla seçenek", L"Daha az seçenek",
                 L"Yükleniyor", L"Kurulum klasörü", L"Yardım"},
    /* 17 it */ {L"Chiudi", L"Riduci a icona", L"Altre opzioni", L"Meno opzioni", L"Caricamento",
                 L"Cartella di installazione", L"Guida"},
    /* 18 ar */ {L"إغلاق", L"تصغير", L"خيارات إضافية", L"خيارات أقل", L"جارٍ التحميل",
                 L"مجلد التثبيت", L"مساعدة"},
    /* 19 hi */ {L"बंद करें", L"छोटा करें", L"अधिक विकल्प", L"कम विकल्प", L"लोड हो रहा है",
                 L"इंस्टॉल फ़ोल्डर", L"सहायता"},
};

// One row of the id-to-key map; key is kept as an int so AccessibleNameKeyForId can return it
// unchanged, with -1 left free to mean "no match".
struct IdKey {
  // Compared with == against the caller's view, so a match is exact and case-sensitive; each view
  // refers to a string literal with static storage.
  std::wstring_view id;
  int key;
};

// The picture-only elements of the shipped windows and dialogs.
constexpr IdKey kIdKeys[] = {
    {L"id_close", kNameClose},
    {L"id_btn_close", kNameClose},
    {L"id_btn_min", kNameMinimise},
    {L"id_btn_arrowdown", kNameMoreOptions},
    {L"id_btn_arrowup", kNameFewerOptions},
    {L"id_static_laoding", kNameLoading},
    {L"id_edit_installpath", kNameInstallFolder},
    {L"id_btn_faq", kNameHelp},  // the quit window's question mark
};

}  // namespace

// The returned view points into a static literal of kNames, so the caller may keep it for the life
// of the process without copying.
std::wstring_view AccessibleName(int language_type, int key) {
  // The key is checked first, so an out-of-range key gives an empty view in every language:
  // AccessibleName(3, kNameKeyCount) is empty.
  if (key < 0 || key >= kNameKeyCount) return {};
  // Any language type outside 0..19 falls back to row 1, the English row: AccessibleName(25,
  // kNameClose) and AccessibleName(-1, kNameClose) both give "Close".
  if (language_type < 0 || language_type >= kAccessibleNameLanguages) language_type = 1;
  return kNames[language_type][key];
}

// Linear scan over the eight rows, returning the first match; two different ids both map to
// kNameClose.
int AccessibleNameKeyForId(std::wstring_view id) {
  for (const IdKey& row : kIdKeys)
    if (row.id == id) return row.key;
  // Reached for any id not in the table, including an empty one.
  return -1;
}

}  // namespace app
