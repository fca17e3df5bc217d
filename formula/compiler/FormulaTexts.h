// The engine's own texts, in GBK (the system's code page). Each is shown in a comment.
#pragma once

namespace FormulaTexts {
// 公式全名 / 公式描述 / 公式注释 / 参数精灵 / 公式表达式
inline constexpr char FullName[] = "\xB9\xAB\xCA\xBD\xC8\xAB\xC3\xFB";
inline constexpr char Description[] = "\xB9\xAB\xCA\xBD\xC3\xE8\xCA\xF6";
inline constexpr char Notes[] = "\xB9\xAB\xCA\xBD\xD7\xA2\xCA\xCD";
inline constexpr char ParamWizard[] = "\xB2\xCE\xCA\xFD\xBE\xAB\xC1\xE9";
inline constexpr char Source[] = "\xB9\xAB\xCA\xBD\xB1\xED\xB4\xEF\xCA\xBD";

// " %s "为非法字符! (" %s "前面必须有字母)
inline constexpr char IllegalCharacter[] =
    "\" %s \"\xCE\xAA\xB7\xC7\xB7\xA8\xD7\xD6\xB7\xFB! (\" %s \"\xC7\xB0\xC3\xE6\xB1\xD8\xD0\xEB\xD3\xD0\xD7\xD6\xC4\xB8)";
// " %s "函数参数错误! %s
inline constexpr char WrongArguments[] = "\" %s \"\xBA\xAF\xCA\xFD\xB2\xCE\xCA\xFD\xB4\xED\xCE\xF3! %s";
// 公式" %s "里有错误,具体到" %s "查看!
inline constexpr char FormulaHasErrors[] =
    "\xB9\xAB\xCA\xBD\" %s \"\xC0\xEF\xD3\xD0\xB4\xED\xCE\xF3,\xBE\xDF\xCC\xE5\xB5\xBD\" %s \"\xB2\xE9\xBF\xB4! ";
// 公式" %s "里无" %s "变量! %s
inline constexpr char NoSuchLine[] = "\xB9\xAB\xCA\xBD\" %s \"\xC0\xEF\xCE\xDE\" %s \"\xB1\xE4\xC1\xBF! %s";
// 表达式嵌套太深
inline constexpr char NestedTooDeep[] = "\xB1\xED\xB4\xEF\xCA\xBD\xC7\xB6\xCC\xD7\xCC\xAB\xC9\xEE";
//  公式引用失败!
inline constexpr char ReferenceFailed[] = " \xB9\xAB\xCA\xBD\xD2\xFD\xD3\xC3\xCA\xA7\xB0\xDC! ";

// 大于 小于 等于 介于 上穿 下破
inline constexpr const char* ConditionWords[] = {"\xB4\xF3\xD3\xDA", "\xD0\xA1\xD3\xDA", "\xB5\xC8\xD3\xDA",
                                                 "\xBD\xE9\xD3\xDA", "\xC9\xCF\xB4\xA9", "\xCF\xC2\xC6\xC6"};
// %s%s与%s之间 / %s%i周期后上穿%s / %s%i周期后下破%s
inline constexpr char Between[] = "%s%s\xD3\xEB%s\xD6\xAE\xBC\xE4";
inline constexpr char CrossUpAfter[] = "%s%i\xD6\xDC\xC6\xDA\xBA\xF3\xC9\xCF\xB4\xA9%s";
inline constexpr char CrossDownAfter[] = "%s%i\xD6\xDC\xC6\xDA\xBA\xF3\xCF\xC2\xC6\xC6%s";

// 1分钟线 5分钟线 15分钟线 30分钟线 60分钟线 日线 周线 月线 多日线
inline constexpr const char* PeriodNames[] = {
    "1\xB7\xD6\xD6\xD3\xCF\xDF",  "5\xB7\xD6\xD6\xD3\xCF\xDF", "15\xB7\xD6\xD6\xD3\xCF\xDF",
    "30\xB7\xD6\xD6\xD3\xCF\xDF", "60\xB7\xD6\xD6\xD3\xCF\xDF", "\xC8\xD5\xCF\xDF",
    "\xD6\xDC\xCF\xDF",           "\xD4\xC2\xCF\xDF",          "\xB6\xE0\xC8\xD5\xCF\xDF"};
// [%s]%s:%s%s指标线%s%s
inline constexpr char TechItem[] = "[%s]%s:%s%s\xD6\xB8\xB1\xEA\xCF\xDF%s%s";

// 或 / 并且: the words of the logical or and and.
inline constexpr char OrWord[] = "\xBB\xF2";
inline constexpr char AndWord[] = "\xB2\xA2\xC7\xD2";
}  // namespace FormulaTexts
