// Every text that the packing tool shows, exactly as its users know them, and the few messages
// that are put together from pieces. The window's own texts belong here too.
#pragma once

#include <string>
#include <string_view>

namespace brimforge::text {

// ---- Captions and titles -------------------------------------------------------------------
inline constexpr std::u16string_view kApplicationTitle = u"brimforge";
inline constexpr std::u16string_view kCaptionError = u"エラー";
inline constexpr std::u16string_view kCaptionWarning = u"警告";
inline constexpr std::u16string_view kCaptionConfirm = u"確認";

// ---- Settings, list file and plug-ins ------------------------------------------------------
inline constexpr std::u16string_view kConfigLoadFailed = u"設定ファイルの読み込みに失敗しました。";
inline constexpr std::u16string_view kListFileLoadFailed =
    u"リストファイルの読み込みに失敗しました。ファイルパス指定とファイルの内容を確認してください。";
inline constexpr std::u16string_view kPluginLoadFailed =
    u"プラグインの読み込みに失敗しました。設定と作業ディレクトリを確認してください。";
inline constexpr std::u16string_view kSilentBuildFailed =
    u"Lumbra の作成に失敗しました。アプリケーションを終了します。";
inline constexpr std::u16string_view kLineIgnored = u"次の行は無視されます\r\n";
inline constexpr std::u16string_view kListLimitQuestion =
    u"ファイル数が上限に達しました。\r\nLumbra の作成を中止しますか?";
inline constexpr std::u16string_view kAddFailed =
    u"ファイルを追加できません。\r\nファイル名が 21+3 文字になっていないか、既に同じファイル名のものが追加されています。";
inline constexpr std::u16string_view kUsageInvalidParameters = u"パラメータ指定が不正です。";
inline constexpr std::u16string_view kUsageSwitchingToWindow = u"通常起動に切り替えます。";

// ---- The build ----------------------------------------------------------------------------
inline constexpr std::u16string_view kBuildAborted = u"Lumbra の作成を中止します。";
inline constexpr std::u16string_view kPackerCreateFailed = u"Lumbra を作成することができません。";
inline constexpr std::u16string_view kUnsupportedEncodeType =
    u"サポートしていないエンコード方式が指定されています。\r\nLumbra の作成を中止します。";
inline constexpr std::u16string_view kMaximumEncodedLengthFailed =
    u"エンコード後のサイズの取得に失敗しました。\r\nLumbra の作成を中止します。";
inline constexpr std::u16string_view kMemoryAllocationFailed =
    u"メモリの確保に失敗しました。\r\nLumbra の作成を中止します。";
inline constexpr std::u16string_view kEncodeFailed =
    u"エンコードに失敗しました。\r\nLumbra の作成を中止します。";
inline constexpr std::u16string_view kDecodedLengthFailed =
    u"デコード後のサイズの取得に失敗しました。\r\nLumbra の作成を中止します。";
inline constexpr std::u16string_view kFileOpenFailed = u"ファイルを開けませんでした。";
inline constexpr std::u16string_view kCrcComputeFailed =
    u"CRC 値の計算に失敗しました。\r\nLumbra の作成を中止します。";
inline constexpr std::u16string_view kCrcGetFailed =
    u"CRC 値の取得に失敗しました。\r\nLumbra の作成を中止します。";
inline constexpr std::u16string_view kLastWriteTimeFailed = u"ファイルの更新日時取得に失敗しました。";
inline constexpr std::u16string_view kPackingInfoFailed =
    u"ファイル情報の設定に失敗しました。\r\nLumbra の作成を中止します。";
inline constexpr std::u16string_view kBuildCancelledByUser =
    u"ユーザにより Lumbra の作成が中止されました。";
inline constexpr std::u16string_view kWriteFailed =
    u"ファイルの書き込みに失敗しました。\r\nLumbra の作成を中止します。";

// ---- Names and version texts --------------------------------------------------------------
// The other types' names are the codecs' own (common/encode_type_names.h).
inline constexpr std::u16string_view kEncodeTypeStore = u"無圧縮";
inline constexpr std::u16string_view kEncodeTypeUnknown = u"Unknown";
inline constexpr std::u16string_view kManagerVersionHeading = u"LumbraManager.dll:\r\n    ";
inline constexpr std::u16string_view kManagerVersionError = u"ERROR";
inline constexpr std::u16string_view kPluginVersionFailed =
    u"プラグインバージョン情報取得に失敗しました。";

// ---- The main window ----------------------------------------------------------------------
inline constexpr std::u16string_view kListFull =
    u"ファイル数が上限に達しました。\r\nファイルの追加を中止します。\r\n※これ以上追加するには、上限設定値を変更してから、設定再読み込みを行ってください。";
inline constexpr std::u16string_view kConfirmClearList = u"ファイルリストをクリアしますがよろしいですか?";
inline constexpr std::u16string_view kRunOnEmptyList = u"リストが空のため Lumbra の作成を中止します。";
inline constexpr std::u16string_view kBuildCompleted = u"Lumbra の作成が完了しました。";
inline constexpr std::u16string_view kConfirmExit = u"終了しますか?";
inline constexpr std::u16string_view kConfirmTrimList =
    u"既に追加されているファイル数が上限設定を超えています。\r\n超過分を削除しますか?\r\n※削除しないでおくことも可能です。";
inline constexpr std::u16string_view kConfirmDelete = u"削除しますか?";
inline constexpr std::u16string_view kAboutCaption = u"brimforge - バージョン情報";
inline constexpr std::u16string_view kAboutProgramVersion = u"brimforge.exe:\r\n    v0.5 [20080330]\r\n";
inline constexpr std::u16string_view kSaveDialogTitle = u"ファイルの保存先を指定してください。";
// Description and pattern pairs, separated by vertical bars.
inline constexpr std::u16string_view kSaveDialogFilter =
    u"Lumbra ファイル (*.pak)|*.pak|すべてのファイル (*.*)|*.*";
inline constexpr std::u16string_view kSaveDialogDefaultExt = u"pak";
// An archive opened into the list.
inline constexpr std::u16string_view kOpenDialogTitle = u"開く Lumbra ファイルを指定してください。";
inline constexpr std::u16string_view kOpenDialogFilter = u"Lumbra ファイル (*.pak)|*.pak";
inline constexpr std::u16string_view kArchiveUnreadable = u"ファイルを読み込めませんでした。";
inline constexpr std::u16string_view kNotAnArchive = u"Lumbra ファイルではありません。";
inline constexpr std::u16string_view kArchiveDamaged =
    u"Lumbra ファイルが壊れているため開けません。\r\n";
// Around the count of faults beyond those shown.
inline constexpr std::u16string_view kMoreFaultsBefore = u"ほか ";
inline constexpr std::u16string_view kMoreFaultsAfter = u" 件の問題があります。";
inline constexpr std::u16string_view kReplacementUnreadable =
    u"置換するファイルを読み込めませんでした。";
inline constexpr std::u16string_view kReplaceWithFolder = u"フォルダーで項目を置換することはできません。";
inline constexpr std::u16string_view kArchiveChangedSinceOpened =
    u"開いた後に Lumbra ファイルが変更されています。\r\nLumbra の作成を中止します。";
inline constexpr std::u16string_view kArchiveTooLarge =
    u"Lumbra ファイルの大きさが上限を超えます。\r\nLumbra の作成を中止します。";
// Extraction: the folder dialog, the result, and why a row was not written.
inline constexpr std::u16string_view kExtractDialogTitle = u"展開先のフォルダを指定してください。";
inline constexpr std::u16string_view kExtractCompleted = u"展開が完了しました。";
inline constexpr std::u16string_view kExtractIncomplete = u"次の項目は展開されませんでした。";
inline constexpr std::u16string_view kConfirmReplaceFile = u"同じ名前のファイルがあります。置き換えますか?";
inline constexpr std::u16string_view kExtractNameRefused = u"ファイル名として使えない名前です";
inline constexpr std::u16string_view kExtractNameTaken = u"前の項目と同じファイル名になります";
inline constexpr std::u16string_view kExtractExistingKept = u"既存のファイルを残しました";
inline constexpr std::u16string_view kExtractUnreadable = u"内容を読み出せませんでした";
inline constexpr std::u16string_view kExtractWriteFailed = u"ファイルの書き込みに失敗しました";
inline constexpr std::u16string_view kReplaceDialogTitle = u"置換するファイルを指定してください。";
inline constexpr std::u16string_view kConfirmDiscardChanges =
    u"変更内容が Lumbra ファイルに保存されていません。\r\n変更を破棄してよろしいですか?";
// The level column of an entry that no level reproduces: its stored bytes are kept as they are.
inline constexpr std::u16string_view kLevelPreEncoded = u"圧縮済み";

// ---- Notes of the console, which has no dialog to show them in -----------------------------
inline constexpr std::u16string_view kConsoleYesNoPrompt = u"[y/n] ";
inline constexpr std::u16string_view kConsoleTookDefaultYes =
    u"(no terminal to answer on: answered Yes)";
inline constexpr std::u16string_view kConsoleNoWindow =
    u"brimforge: the main window cannot be opened here; nothing was built.";

// ---- Messages put together from pieces ----------------------------------------------------

// The usage text; programFileName is the running program's file name without its folder.
std::u16string usageText(std::u16string_view programFileName);

// "<path>\r\n<failure>\r\nLumbra の作成を中止します。", the form of the per-file build failures.
std::u16string fileFailure(std::u16string_view path, std::u16string_view failure);

// The console line, with its line end, for a LUMBRA_CODEPAGE that names no known encoding
// (codePage: the variable's value, any bytes, shown escaped).
std::u16string consoleUnknownCodePage(std::string_view codePage);

// The caption of the list reader's add-failure message: "[name][ext] path".
std::u16string addFailedCaption(std::u16string_view name, std::u16string_view ext,
                                std::u16string_view path);

}  // namespace brimforge::text
