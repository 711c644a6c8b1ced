/*
 * Maps file extensions to MIME types through one fixed table of lower-case extensions. rows()
 * builds the table once, on first use. index() turns it into a hash map on its own first use,
 * keyed and valued by views into the table's string literals, so a lookup allocates only the
 * lower-cased key and the returned copy. typeForPath runs pathExtension first and hands its result
 * to typeForExtension. Because the table holds a row for the empty extension, a name with no
 * extension still gets a type.
 */
#include "platform/device/MIME.h"

#include <algorithm>
#include <unordered_map>

namespace dev {

namespace {

// Function-local static: built on the first call, with the language guaranteeing a single
// initialization even when several threads call at once, and kept until program exit, so views
// into it stay valid. The first row, the empty extension, is what makes extension-less names
// resolve to application/octet-stream.
const std::vector<MIME::Entry>& rows() {
    static const std::vector<MIME::Entry> table = {
        {"", "application/octet-stream"}, {"323", "text/h323"}, {"acx", "application/internet-property-stream"},
        {"ai", "application/postscript"}, {"aif", "audio/x-aiff"}, {"aifc", "audio/x-aiff"}, {"aiff", "audio/x-aiff"},
        {"asf", "video/x-ms-asf"}, {"asr", "video/x-ms-asf"}, {"asx", "video/x-ms-asf"}, {"au", "audio/basic"},
        {"avi", "video/x-msvideo"}, {"axs", "application/olescript"}, {"bas", "text/plain"},
        {"bcpio", "application/x-bcpio"}, {"bin", "application/octet-stream"}, {"bmp", "image/bmp"}, {"c", "text/plain"},
        {"cat", "application/vnd.ms-pkiseccat"}, {"cdf", "application/x-cdf"}, {"cer", "application/x-x509-ca-cert"},
        {"class", "application/octet-stream"}, {"clp", "application/x-msclip"}, {"cmx", "image/x-cmx"},
        {"cod", "image/cis-cod"}, {"cpio", "application/x-cpio"}, {"crd", "application/x-mscardfile"},
        {"crl", "application/pkix-crl"}, {"crt", "application/x-x509-ca-cert"}, {"csh", "application/x-csh"},
        {"css", "text/css"}, {"dcr", "application/x-director"}, {"der", "application/x-x509-ca-cert"},
        {"dir", "application/x-director"}, {"dll", "application/x-msdownload"}, {"dms", "application/octet-stream"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"dot", "application/msword"}, {"dvi", "application/x-dvi"}, {"dxr", "application/x-director"},
        {"eps", "application/postscript"}, {"etx", "text/x-setext"}, {"evy", "application/envoy"},
        {"exe", "application/octet-stream"}, {"fif", "application/fractals"}, {"flr", "x-world/x-vrml"},
        {"gif", "image/gif"}, {"gtar", "application/x-gtar"}, {"gz", "application/x-gzip"}, {"h", "text/plain"},
        {"hdf", "application/x-hdf"}, {"hlp", "application/winhlp"}, {"hqx", "application/mac-binhex40"},
        {"hta", "application/hta"}, {"htc", "text/x-component"}, {"htm", "text/html"}, {"html", "text/html"},
        {"htt", "text/webviewhtml"}, {"ico", "image/x-icon"}, {"ief", "image/ief"}, {"iii", "application/x-iphone"},
        {"ins", "application/x-internet-signup"}, {"isp", "application/x-internet-signup"}, {"jfif", "image/pipeg"},
        {"jpe", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"jpg", "image/jpeg"}, {"js", "application/x-javascript"},
        {"json", "application/json"}, {"latex", "application/x-latex"}, {"lha", "application/octet-stream"},
        {"lsf", "video/x-la-asf"}, {"lsx", "video/x-la-asf"}, {"lzh", "application/octet-stream"}, {"m", "text/plain"},
        {"m13", "application/x-msmediaview"}, {"m14", "application/x-msmediaview"}, {"m3u", "audio/x-mpegurl"},
        {"man", "application/x-troff-man"}, {"mdb", "application/x-msaccess"}, {"me", "application/x-troff-me"},
        {"mht", "message/rfc822"}, {"mhtml", "message/rfc822"}, {"mid", "audio/midi"}, {"mny", "application/x-msmoney"},
        {"mov", "video/quicktime"}, {"movie", "video/x-sgi-movie"}, {"mp2", "video/mpeg"}, {"mp3", "audio/mpeg"},
        {"mpa", "video/mpeg"}, {"mpe", "video/mpeg"}, {"mpeg", "video/mpeg"}, {"mpg", "video/mpeg"},
        {"mpp", "application/vnd.ms-project"}, {"mpv2", "video/mpeg"}, {"ms", "application/x-troff-ms"},
        {"mvb", "application/x-msmediaview"}, {"nws", "message/rfc822"}, {"oda", "application/oda"},
        {"p10", "application/pkcs10"}, {"p12", "application/x-pkcs12"}, {"p7b", "application/x-pkcs7-certificates"},
        {"p7c", "application/x-pkcs7-mime"}, {"p7m", "application/x-pkcs7-mime"},
        {"p7r", "application/x-pkcs7-certreqresp"}, {"p7s", "application/x-pkcs7-signature"},
        {"pbm", "image/x-portable-bitmap"}, {"pdf", "application/pdf"}, {"pfx", "application/x-pkcs12"},
        {"pgm", "image/x-portable-graymap"}, {"pko", "application/vnd.ms-pkipko"}, {"pma", "application/x-perfmon"},
        {"pmc", "application/x-perfmon"}, {"pml", "application/x-perfmon"}, {"pmr", "application/x-perfmon"},
        {"pmw", "application/x-perfmon"}, {"png", "image/png"}, {"pnm", "image/x-portable-anymap"},
        {"pot", "application/vnd.ms-powerpoint"}, {"ppm", "image/x-portable-pixmap"},
        {"pps", "application/vnd.ms-powerpoint"}, {"ppt", "application/vnd.ms-powerpoint"},
        {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {"prf", "application/pics-rules"}, {"ps", "application/postscript"}, {"pub", "application/x-mspublisher"},
        {"qt", "video/quicktime"}, {"ra", "audio/x-pn-realaudio"}, {"ram", "audio/x-pn-realaudio"},
        {"ras", "image/x-cmu-raster"}, {"rgb", "image/x-rgb"}, {"rmi", "audio/mid"}, {"roff", "application/x-troff"},
        {"rtf", "application/rtf"}, {"rtx", "text/richtext"}, {"scd", "application/x-msschedule"},
        {"sct", "text/scriptlet"}, {"setpay", "application/set-payment-initiation"},
        {"setreg", "application/set-registration-initiation"}, {"sh", "application/x-sh"},
        {"shar", "application/x-shar"}, {"sit", "application/x-stuffit"}, {"snd", "audio/basic"},
        {"spc", "application/x-pkcs7-certificates"}, {"spl", "application/futuresplash"},
        {"src", "application/x-wais-source"}, {"sst", "application/vnd.ms-pkicertstore"},
        {"stl", "application/vnd.ms-pkistl"}, {"stm", "text/html"}, {"svg", "image/svg+xml"},
        {"sv4cpio", "application/x-sv4cpio"}, {"sv4crc", "application/x-sv4crc"},
        {"swf", "application/x-shockwave-flash"}, {"t", "application/x-troff"}, {"tar", "application/x-tar"},
        {"tcl", "application/x-tcl"}, {"tex", "application/x-tex"}, {"texi", "application/x-texinfo"},
        {"texinfo", "application/x-texinfo"}, {"tgz", "application/x-compressed"}, {"tif", "image/tiff"},
        {"tiff", "image/tiff"}, {"tr", "application/x-troff"}, {"trm", "application/x-msterminal"},
        {"tsv", "text/tab-separated-values"}, {"txt", "text/plain"}, {"uls", "text/iuls"},
        {"ustar", "application/x-ustar"}, {"vcf", "text/x-vcard"}, {"vrml", "x-world/x-vrml"}, {"wav", "audio/x-wav"},
        {"wcm", "application/vnd.ms-works"}, {"wdb", "application/vnd.ms-works"}, {"wks", "application/vnd.ms-works"},
        {"wmf", "application/x-msmetafile"}, {"wps", "application/vnd.ms-works"}, {"wri", "application/x-mswrite"},
        {"wrl", "x-world/x-vrml"}, {"wrz", "x-world/x-vrml"}, {"xaf", "x-world/x-vrml"}, {"xbm", "image/x-xbitmap"},
        {"xla", "application/vnd.ms-excel"}, {"xlc", "application/vnd.ms-excel"}, {"xlm", "application/vnd.ms-excel"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"xlt", "application/vnd.ms-excel"}, {"xlw", "application/vnd.ms-excel"}, {"xml", "text/xml"},
        {"xof", "x-world/x-vrml"}, {"xpm", "image/x-xpixmap"}, {"xwd", "image/x-xwindowdump"},
        {"z", "application/x-compress"}, {"zip", "application/zip"},
    };
    return table;
}

// Built once from rows(). Keys and values are views of the table's string literals, which have
// static storage, so they never dangle. emplace keeps the first row when an extension occurs more
// than once, so table order decides such a clash.
const std::unordered_map<std::string_view, std::string_view>& index() {
    static const auto map = [] {
        std::unordered_map<std::string_view, std::string_view> m;
        for (const auto& e : rows()) m.emplace(e.extension, e.type);
        return m;
    }();
    return map;
}

} // namespace

const std::vector<MIME::Entry>& MIME::table() { return rows(); }

// Lower-cases a copy of the extension and looks it up. Only ASCII A–Z are folded, by adding 32
// ('J' 74 becomes 'j' 106); other bytes, UTF-8 ones included, pass unchanged, so a non-ASCII
// extension matches only exactly. Example: "JPG" becomes "jpg" and gives "image/jpeg"; "" gives
// "application/octet-stream"; "xyz" gives nullopt. A leading dot is not stripped, so ".png" is not
// found.
std::optional<std::string> MIME::typeForExtension(std::string_view extension) {
    std::string key(extension);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    const auto& m = index();
    // The map's key type is string_view, so the std::string key converts for find. The found view
    // is copied into a std::string for the caller.
    if (auto it = m.find(key); it != m.end()) return std::string(it->second);
    return std::nullopt;
}

// Returns nullopt only for a non-empty extension missing from the table: "README" yields "" and so
// "application/octet-stream", while "a/b.XYZ" yields nullopt.
std::optional<std::string> MIME::typeForPath(std::string_view path) { return typeForExtension(pathExtension(path)); }

// Trailing slashes are dropped first, but never the last remaining character, so "/" stays "/". A
// directory path such as "a/b.d/" therefore still yields "d".
std::string MIME::pathExtension(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // Keeps only the last component, so dots in directory names never count: "v1.2/readme" becomes
    // "readme" and has no extension. "/" becomes empty here.
    if (const auto slash = path.rfind('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const auto dot = path.rfind('.');
    // No dot, or a dot only at the start of the component (".profile"), means no extension.
    // "file." passes this check and returns the empty text after the dot. Only the last dot
    // counts, so "b.tar.gz" gives "gz".
    if (dot == std::string_view::npos || dot == 0) return {};
    return std::string(path.substr(dot + 1));
}

} // namespace dev
