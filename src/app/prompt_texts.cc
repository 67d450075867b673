/*
 * Holds the prompt key names, the built-in fallback texts by language group, and a small INI
 * reader that fills the prompt texts from a prompt file's bytes. ParsePromptIni asks ReadIniValue
 * for each key name in section INFO. ReadIniValue scans line by line, matches section and key
 * regardless of ASCII case, strips one pair of matching quotes, and cuts the value with CutUtf8.
 * ApplyBuiltInPromptTexts is the other path: it copies a group's first kBuiltInPromptCount texts
 * and clears five named keys.
 */
#include "app/prompt_texts.h"

namespace app {
namespace {

// The index is the PromptKey value, since ParsePromptIni and LoadPromptTexts both index by it.
// Names are matched regardless of ASCII case, so the mixed capitalization here does not affect
// lookup.
constexpr const char* kKeyNames[kPromptKeyCount] = {
    "Installing", "ServiceError", "Repair",    "DiskSpace", "Memsize",      "CPUtype",
    "System",     "Fat",          "Filedamage", "Graphics", "Resolution",   "Installed",
    "64error",    "Fileoccupied", "Occupy",    "Authority", "Reboot",       "Character",
    "FREEDISK1",  "FREEDISK2",    "BlueScreen", "FAQUrl",   "VBS",          "VBSUrl"};

// The texts shown when the language has no prompt resource, by language
// group, for the first fourteen keys.
constexpr const wchar_t* kBuiltIn[kPromptGroupCount][kBuiltInPromptCount] = {
    {  // 0 English
        L"Installing. Vyn is 100% safe and clean. Any false positive report by anti-virus, please let us know.",
        L"Server error, please try again later!",
        L"Overwrite Install",
        L"There is not enough disk space, please free sufficient space for installation first.",
        L"Not enough physical memory available to install current configured settings",
        L"This CPU model is currently not supported, installation cannot be completed",
        L"Operating system version too old, please update before installation.",
        L"The file system of the selected destination directory is FAT32, under which the maximum size of a single file is limited to 4G. Running under this setting may cause APP Player system error. It is suggested that you change the file format to NTFS.",
        L"Fail to uncompress Vyn installer, please get the full installer from our official website and try again.",
        L"Your graphics card driver is outdated, we recommend you to update it first.",
        L"Please set the resolution to True Color (32 bit)",
        L"This install will delete all previous apps and data. To backup your data",
        L"Processor info error, restart installer please!",
        L"Couldn't install Vyn App Player. This can occur if the previous version is still in progress or the installer is falsely blocked by antivirus. Please end any Vyn progress in Task Manager or quit antivirus and try install again.",
    },
    {  // 1 Chinese
        L"安装中……请稍候（如遇问题请关闭杀毒后再试）",
        L"服务器返回错误，请您稍后再试！",
        L"覆盖安装",
        L"硬盘空间不足，请清理后继续安装",
        L"机器内存不足，当前配置无法安装",
        L"暂不支持此CPU型号，无法完成安装",
        L"操作系统版本过低，请升级系统后安装",
        L"选择的安装目录文件系统为FAT32格式,其最大单文件不能超过4G,长期使用可能会导致模拟器系统问题，建议切换到NTFS格式。",
        L"安装文件解压失败，请重新下载安装文件后再次尝试。",
        L"您的显卡驱动版本过低，请更新显卡驱动",
        L"请将分辨率设置为32位真彩色",
        L"本次安装会删除原有应用和数据，如需保存数据请点击备份。",
        L"处理器信息错误，请重启安装器！",
        L"原文件可能正在运行或被杀毒软件占用，请结束进程后重新安装。",
    },
    {  // 2 Korean
        L"설치 중입니다. Vyn은 100% 안전하고 깨끗합니다. 백신 프로그램이 잘못 감지하면 알려 주세요.",
        L"서버 오류입니다. 잠시 후 다시 시도해 주세요!",
        L"덮어쓰기 설치",
        L"디스크 공간이 부족합니다. 먼저 설치에 필요한 공간을 확보해 주세요.",
        L"현재 구성된 설정을 설치하기에 사용 가능한 물리 메모리가 부족합니다",
        L"이 CPU 모델은 현재 지원되지 않아 설치를 완료할 수 없습니다",
        L"운영 체제 버전이 너무 오래되었습니다. 업데이트한 후 설치해 주세요.",
        L"선택한 설치 폴더의 파일 시스템이 FAT32이며, 이 경우 단일 파일의 최대 크기가 4G로 제한됩니다. 이 설정에서 실행하면 APP Player 시스템 오류가 발생할 수 있습니다. 파일 시스템을 NTFS로 변경하는 것을 권장합니다.",
        L"Vyn 설치 파일의 압축을 풀지 못했습니다. 공식 웹사이트에서 전체 설치 파일을 받아 다시 시도해 주세요.",
        L"그래픽 카드 드라이버가 오래되었습니다. 먼저 업데이트하는 것을 권장합니다.",
        L"화면 색상을 트루 컬러(32비트)로 설정해 주세요",
        L"이번 설치로 이전의 모든 앱과 데이터가 삭제됩니다. 데이터를 백업해 주세요",
        L"프로세서 정보 오류입니다. 설치 프로그램을 다시 시작해 주세요!",
        L"Vyn App Player를 설치할 수 없습니다. 이전 버전이 아직 실행 중이거나 백신 프로그램이 설치 프로그램을 잘못 차단한 경우 발생할 수 있습니다. 작업 관리자에서 Vyn 프로세스를 모두 종료하거나 백신 프로그램을 종료한 후 다시 설치해 주세요.",
    },
    {  // 3 Japanese
        L"インストール中です。Vynは100%安全でクリーンです。ウイルス対策ソフトによる誤検知があった場合はお知らせください。",
        L"サーバーエラーです。しばらくしてから再度お試しください！",
        L"上書きインストール",
        L"ディスクの空き容量が不足しています。先にインストールに必要な空き容量を確保してください。",
        L"現在の構成をインストールするための物理メモリが不足しています",
        L"このCPUモデルは現在サポートされていないため、インストールを完了できません",
        L"オペレーティングシステムのバージョンが古すぎます。更新してからインストールしてください。",
        L"選択したインストール先フォルダーのファイルシステムはFAT32で、1ファイルの最大サイズが4Gに制限されています。この設定で実行するとAPP Playerのシステムエラーが発生する可能性があります。ファイルシステムをNTFSに変更することをお勧めします。",
        L"Vynインストーラーの解凍に失敗しました。公式サイトから完全なインストーラーを入手して、もう一度お試しください。",
        L"グラフィックカードのドライバーが古くなっています。先に更新することをお勧めします。",
        L"画面の色をTrue Color（32ビット）に設定してください",
        L"今回のインストールにより、以前のアプリとデータがすべて削除されます。データをバックアップしてください",
        L"プロセッサー情報エラーです。インストーラーを再起動してください！",
        L"Vyn App Playerをインストールできませんでした。以前のバージョンがまだ実行中か、インストーラーがウイルス対策ソフトに誤ってブロックされている可能性があります。タスクマネージャーでVynのプロセスをすべて終了するか、ウイルス対策ソフトを終了してから、もう一度インストールしてください。",
    },
    {  // 4 Vietnamese
        L"Đang cài đặt. Vyn an toàn và sạch 100%. Nếu phần mềm diệt virus báo nhầm, vui lòng cho chúng tôi biết.",
        L"Lỗi máy chủ, vui lòng thử lại sau!",
        L"Cài đặt ghi đè",
        L"Không đủ dung lượng ổ đĩa, vui lòng giải phóng đủ dung lượng trước khi cài đặt.",
        L"Không đủ bộ nhớ vật lý để cài đặt với cấu hình hiện tại",
        L"Mẫu CPU này hiện chưa được hỗ trợ, không thể hoàn tất cài đặt",
        L"Phiên bản hệ điều hành quá cũ, vui lòng cập nhật trước khi cài đặt.",
        L"Hệ thống tệp của thư mục đích đã chọn là FAT32, trong đó kích thước tối đa của một tệp bị giới hạn ở 4G. Chạy với thiết lập này có thể gây lỗi hệ thống APP Player. Bạn nên chuyển định dạng sang NTFS.",
        L"Giải nén trình cài đặt Vyn thất bại, vui lòng tải trình cài đặt đầy đủ từ trang web chính thức và thử lại.",
        L"Trình điều khiển card đồ họa của bạn đã cũ, bạn nên cập nhật trước.",
        L"Vui lòng đặt độ phân giải màu thành True Color (32 bit)",
        L"Lần cài đặt này sẽ xóa toàn bộ ứng dụng và dữ liệu trước đó. Hãy sao lưu dữ liệu của bạn",
        L"Lỗi thông tin bộ xử lý, vui lòng khởi động lại trình cài đặt!",
        L"Không thể cài đặt Vyn App Player. Điều này có thể xảy ra nếu phiên bản trước vẫn đang chạy hoặc trình cài đặt bị phần mềm diệt virus chặn nhầm. Vui lòng kết thúc mọi tiến trình Vyn trong Task Manager hoặc thoát phần mềm diệt virus rồi cài đặt lại.",
    },
    {  // 5 Russian
        L"Идёт установка. Vyn на 100% безопасен и чист. Если антивирус ошибочно сообщит об угрозе, сообщите нам.",
        L"Ошибка сервера, повторите попытку позже!",
        L"Переустановить",
        L"Недостаточно места на диске. Сначала освободите место для установки.",
        L"Недостаточно физической памяти для установки с текущими настройками",
        L"Эта модель процессора пока не поддерживается, установка не может быть завершена",
        L"Версия операционной системы устарела, обновите её перед установкой.",
        L"Файловая система выбранной папки установки — FAT32, в ней размер одного файла ограничен 4 ГБ. Работа в таких условиях может вызвать системные ошибки APP Player. Рекомендуется перейти на файловую систему NTFS.",
        L"Не удалось распаковать установщик Vyn. Скачайте полный установщик с официального сайта и повторите попытку.",
        L"Драйвер видеокарты устарел, рекомендуем сначала обновить его.",
        L"Установите режим цвета True Color (32 бит)",
        L"Эта установка удалит все прежние приложения и данные. Сделайте резервную копию своих данных",
        L"Ошибка данных процессора, перезапустите установщик!",
        L"Не удалось установить Vyn App Player. Возможно, предыдущая версия ещё работает или антивирус ошибочно блокирует установщик. Завершите все процессы Vyn в диспетчере задач или закройте антивирус и повторите установку.",
    },
};

// Only ASCII capitals are folded. Bytes of multi-byte UTF-8 sequences lie outside 'A'..'Z' and
// pass unchanged, so non-ASCII names compare byte for byte.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Folding never changes length, so views of different sizes can never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  // '\n' is not in the set because the caller splits on it first; '\r' is in the set so the CR of
  // CRLF line ends is dropped.
  constexpr std::string_view kBlanks = " \t\r";
  size_t first = s.find_first_not_of(kBlanks);
  // An all-blank line yields an empty view, which ReadIniValue skips.
  if (first == std::string_view::npos) return {};
  // For example, "  a b \r" has its first non-blank at 2 and its last at 4, so substr(2, 3) gives
  // "a b".
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

const char* PromptKeyName(int key) {
  return key >= 0 && key < kPromptKeyCount ? kKeyNames[key] : nullptr;
}

std::string CutUtf8(std::string_view utf8, size_t max_bytes) {
  // Input within the limit is returned whole. Past this point the size exceeds max_bytes, so
  // utf8[end] is a valid index.
  if (utf8.size() <= max_bytes) return std::string(utf8);
  size_t end = max_bytes;
  // Step back over continuation bytes to the lead byte of the sequence the
  // cut falls in; that whole sequence goes.
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
  return std::string(utf8.substr(0, end));
}

std::string ReadIniValue(std::string_view ini, std::string_view section, std::string_view key,
                         size_t max_bytes) {
  // A UTF-8 byte-order mark is not part of the first line.
  if (ini.substr(0, 3) == "\xEF\xBB\xBF") ini.remove_prefix(3);
  // Starts false so any keys before the first section header are ignored.
  bool in_section = false;
  while (!ini.empty()) {
    // The last line may have no newline; then eol is npos and the whole rest is the line.
    size_t eol = ini.find('\n');
    std::string_view line = Trim(ini.substr(0, eol));
    // The view is consumed before the line is examined, so every continue below moves on to the
    // next line.
    ini.remove_prefix(eol == std::string_view::npos ? ini.size() : eol + 1);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // The name is the text between '[' and ']'; for example, "[info]" has close at 5 and
      // substr(1, 4) gives "info". A header without ']' uses the rest of the line. Every header
      // resets in_section, so only keys under a matching section are searched.
      in_section = SameIgnoringCase(Trim(line.substr(1, close == std::string_view::npos
                                                            ? std::string_view::npos
                                                            : close - 1)),
                                    section);
      continue;
    }
    if (!in_section) continue;
    size_t equals = line.find('=');
    std::string_view name = Trim(line.substr(0, equals));
    // The first matching key wins, so with both Repair and REPAIR present the earlier line's value
    // is returned.
    if (!SameIgnoringCase(name, key)) continue;
    // A line carrying the key name but no '=' ends the search with empty text instead of looking
    // further.
    if (equals == std::string_view::npos) return {};
    std::string_view value = Trim(line.substr(equals + 1));
    // Only a matching pair of quotes is removed after trimming, so spaces inside them stay, and a
    // lone opening quote, as in "only one mark, is kept as text.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return CutUtf8(value, max_bytes);
  }
  return {};
}

std::array<std::string, kPromptKeyCount> ParsePromptIni(std::string_view ini) {
  std::array<std::string, kPromptKeyCount> values;
  // Each key is searched from the start of the text, and a key absent from the file yields an
  // empty string with no per-key fallback.
  for (int key = 0; key < kPromptKeyCount; ++key)
    values[key] = ReadIniValue(ini, "INFO", kKeyNames[key]);
  return values;
}

const wchar_t* BuiltInPromptText(int group, int key) {
  // Both group and key are checked, and either out of range gives null.
  if (group < 0 || group >= kPromptGroupCount || key < 0 || key >= kBuiltInPromptCount)
    return nullptr;
  return kBuiltIn[group][key];
}

void ApplyBuiltInPromptTexts(int group, PromptTexts& texts) {
  // An out-of-range group, for example -1 or 6, uses group 1, the Chinese set.
  if (group < 0 || group >= kPromptGroupCount) group = 1;
  // Keys from kBuiltInPromptCount onward keep their current values unless they are cleared below.
  for (int key = 0; key < kBuiltInPromptCount; ++key) texts[key] = kBuiltIn[group][key];
  for (PromptKey key : {kPromptOccupy, kPromptAuthority, kPromptCharacter, kPromptFreeDisk1,
                        kPromptFreeDisk2}) {
    // Cleared so that a value from an earlier load, such as the "stale" Authority in the loader
    // tests, does not survive a fallback.
    texts[key].clear();
  }
}

}  // namespace app
