// The browser's own style sheet: how elements look before a page says otherwise.
namespace qhtml {

// A const object at namespace scope has internal linkage in C++, and the second const makes the
// pointer itself one. This declaration gives the name external linkage, so that other source files
// can link to it; without it the definition below would stay private to this file.
extern const char* const kMasterCss;
// The raw string runs to the closing )css" mark, so quotes and parentheses need no escapes, but a
// C++ comment inside would become part of the sheet. Rules for one element add up: address is a
// block from one and italic from another. Sizes in em follow the font: h1 in a 12px body is 2 x 12
// = 24px, its margins .67 x 24, about 16px. A nested ul loses its vertical margins but keeps the
// 40px padding. The !important keeps hidden inputs hidden when a page sets another display for
// input.
const char* const kMasterCss = R"css(
html { display: block; height: 100%; width: 100%; position: relative; }
head, style, script, title, meta, link, base, basefont, option, param, noscript, template { display: none; }
body { display: block; margin: 8px; height: 100%; font-size: 12px; color: black; background-color: white; }
p { display: block; margin-top: 1em; margin-bottom: 1em; }
div, center, address, form, fieldset, dl, dd, dt, blockquote, frameset, frame, iframe, noframes, section, article,
header, footer, nav, aside, main, figure, figcaption, legend { display: block; }
center { text-align: center; }
blockquote { margin: 1em 40px; }
dd { margin-left: 40px; }
h1 { display: block; font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { display: block; font-size: 1.5em; margin: .83em 0; font-weight: bold; }
h3 { display: block; font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { display: block; margin: 1.33em 0; font-weight: bold; }
h5 { display: block; font-size: .83em; margin: 1.67em 0; font-weight: bold; }
h6 { display: block; font-size: .67em; margin: 2.33em 0; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
big { font-size: larger; }
small, sub, sup { font-size: smaller; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
a[href] { color: #0000ff; text-decoration: underline; cursor: pointer; }
pre, xmp, plaintext, listing { display: block; white-space: pre; font-family: monospace; margin: 1em 0; }
tt, code, kbd, samp { font-family: monospace; }
hr { display: block; height: 0; border: 1px inset #808080; margin: 0.5em auto; }
ul, menu, dir { display: block; list-style-type: disc; margin: 1em 0; padding-left: 40px; }
ol { display: block; list-style-type: decimal; margin: 1em 0; padding-left: 40px; }
ul ul { list-style-type: circle; margin-top: 0; margin-bottom: 0; }
li { display: list-item; }
img { display: inline-block; }
br { display: block; }
table { display: table; border-collapse: separate; border-spacing: 2px; text-align: left; font-size: 12px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
input, select, textarea, button { display: inline-block; font-size: 12px; margin: 1px 2px; }
input[type=hidden] { display: none !important; }
textarea { white-space: pre; }
)css";

}  // namespace qhtml
