// The product's and the maker's names, texts and web address as the window shows them.
#pragma once

#include "shrinkwell_version.h"

namespace shrinkwell::app {

inline constexpr char kMakerUrl[] = "https://mcsoft.example/";
inline constexpr char kMakerDomain[] = "mcsoft.example";
inline constexpr char kMakerShortName[] = "明川科技";
inline constexpr char kLegalNotice[] = "版权所有 (C) 2024";

inline constexpr char kProductName[] = "瘦影工坊";
inline constexpr char kMainCaptionPrefix[] = "瘦影工坊--明川软件科技";
inline constexpr char kAboutCaption[] = "关于 瘦影工坊";
inline constexpr char kProductLine[] = "瘦影工坊，" SHRINKWELL_VERSION_MAJOR_MINOR " 版";
inline constexpr char kAboutMenuText[] = "关于 瘦影工坊(&A)...";
inline constexpr char kOptionsMenuText[] = "选项(&O)...";
// The bottom row's button: the key is shown in the text and reached by Alt+O, which the
// window binds once (a mnemonic of its own would make the key ambiguous).
inline constexpr char kOptionsButtonText[] = "选项(O)…";

// Caption of the boxes that are not a run's: field messages and help.
inline constexpr char kBoxCaption[] = "瘦影工坊";
// Caption of every question and refusal of a run.
inline constexpr char kPromptCaption[] = "提示";

}  // namespace shrinkwell::app
