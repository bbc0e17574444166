// Template IDD_MAIN: the main dialog's size and its controls, in template order. Positions
// and sizes are dialog units. The tab order follows the layout instead (SetTabOrder). The
// buttons and check boxes carry mnemonics: Alt+S 转换, Alt+T 停止, Alt+X 退出, Alt+W and
// Alt+R the check boxes (Alt+O and Alt+A open the options and the about box).
#pragma once

#include <array>

#include "identity/dialog_units.h"
#include "identity/resource_ids.h"

namespace shrinkwell::app {

inline constexpr int kMainWidthDu = 431;
inline constexpr int kMainHeightDu = 253;
// The top row (the fields, their labels and the link) lies above this line.
inline constexpr int kMainTopRowEndDu = 27;

// The run log and the file list share one area once the layout has run; the file list's
// template rectangle is a placeholder. No push button is a default button.
inline constexpr std::array<ControlTemplate, 19> kMainTemplate{{
    {IDC_LOG, ControlKind::kListBox, "", 157, 27, 267, 186, false, true},
    {IDC_FOLDER, ControlKind::kEdit, "", 30, 7, 107, 14, true, false},
    {kNoControlId, ControlKind::kLabel, "文件夹", 7, 9, 22, 8},
    {IDC_EXTENSIONS, ControlKind::kEdit, "", 157, 7, 48, 15},
    {kNoControlId, ControlKind::kLabel, "文件", 141, 9, 15, 8},
    {IDC_SCALE, ControlKind::kEdit, "", 225, 7, 40, 14},
    {kNoControlId, ControlKind::kLabel, "比例", 210, 9, 15, 8},
    {IDC_SIDE_THRESHOLD, ControlKind::kEdit, "", 317, 7, 40, 14},
    {kNoControlId, ControlKind::kLabel, "最大宽/高大于", 271, 11, 45, 8},
    {IDC_FOLDER_TREE, ControlKind::kFolderTree, "", 7, 27, 86, 186},
    {IDC_OVERWRITE, ControlKind::kCheckBox, "覆盖原来文件(&W)", 85, 236, 57, 10},
    {IDC_RECURSIVE, ControlKind::kCheckBox, "递归处理子目录(&R)", 147, 236, 64, 10},
    {IDC_START, ControlKind::kPushButton, "转换(&S)", 7, 232, 50, 14},
    {kNoControlId, ControlKind::kLabel, "像素", 358, 11, 15, 8},
    {IDC_SITE_LINK, ControlKind::kLink, "明川科技", 380, 10, 31, 9},
    {IDC_EXIT, ControlKind::kPushButton, " 退出(&X)", 374, 232, 50, 14},
    {IDC_STOP, ControlKind::kPushButton, "停止(&T)", 315, 232, 50, 14},
    {IDC_FILE_LIST, ControlKind::kFileList, "", 364, 179, 60, 50},
    {IDC_SAVED, ControlKind::kEdit, "", 217, 232, 87, 14, true, false},
}};

}  // namespace shrinkwell::app
