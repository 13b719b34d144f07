/*
 * Holds a small sample product as two texts and writes them out as setup.dat and instinfo.ini. The
 * script gives the bodies of the welcome and closing dialogs; the profile gives the components,
 * files, sizes and disk titles for the others. Its sections are tied together by name: a component
 * key in an .opts section leads to the .files section of that name, and the file keys there turn
 * up again under [files] or [disks], so a rename has to be made in each place.
 */
#include "tools/screenshots/SampleMedia.h"

#include <fstream>
#include <stdexcept>
#include <string_view>

namespace screenshots {

namespace {

// Only the labels are read: the welcome text and the closing text.
constexpr std::string_view kScript =
    "; The texts of the sample shown by the screenshots tool.\r\n"
    "exit\r\n"
    "\r\n"
    ":welcome\r\n"
    "Welcome to the setup of the Morvane client.\r\n"
    "\r\n"
    "This program installs the Morvane client, its network library and the\r\n"
    "TCP/IP transport driver, and optionally the network tools and the\r\n"
    "reference guide.\r\n"
    "\r\n"
    "Press OK to choose the destination and the components.\r\n"
    "..\r\n"
    "\r\n"
    ":done\r\n"
    "The Morvane client is installed in %DST%.\r\n"
    "\r\n"
    "Press \"Reboot now\" to restart Windows, or \"Exit install\" to restart later.\r\n"
    "..\r\n";

// Two things here matter to FilledDialog. CORE, the first component of both editions, has plain
// file entries, so Copy Files has paths to show. [disks] has two titles: readme.txt is on disk 1
// and guide\intro.txt is the first entry on disk 2, which makes it the file Source Disk asks for.
constexpr std::string_view kInstallationInfo =
    "[MINI.opts]\r\n"
    "CORE=Client (required),0,yes\r\n"
    "TOOLS=Network tools,1,yes\r\n"
    "GUIDE=Reference guide,1,yes\r\n"
    "SAMPLES=Sample configurations,1,no\r\n"
    "\r\n"
    "[RETAIL.opts]\r\n"
    "CORE=Client (required),0,yes\r\n"
    "TOOLS=Network tools,1,yes\r\n"
    "FTP=TavrinFTP,1,yes\r\n"
    "MAIL=Pelimar Pro,1,no\r\n"
    "NEWS=Quenlo,1,no\r\n"
    "GUIDE=Reference guide,1,yes\r\n"
    "\r\n"
    "[CORE.files]\r\n"
    "readme.txt=file,%DST%\\readme.txt\r\n"
    "mvxnet.dll=file,%DST%\\mvxnet.dll\r\n"
    "mvxclnt.bch=bunch,%DST%\r\n"
    "fudge=8192\r\n"
    "\r\n"
    "[TOOLS.files]\r\n"
    "tools.bch=bunch,%DST%\\tools\r\n"
    "\r\n"
    "[FTP.files]\r\n"
    "mvxftp.exe=file,%DST%\\mvxftp.exe\r\n"
    "\r\n"
    "[MAIL.files]\r\n"
    "pelimar.exe=file,%DST%\\pelimar.exe\r\n"
    "\r\n"
    "[NEWS.files]\r\n"
    "quenlo.exe=file,%DST%\\quenlo.exe\r\n"
    "\r\n"
    "[GUIDE.files]\r\n"
    "guide\\intro.txt=file,%DST%\\guide\\\r\n"
    "guide\\network.txt=file,%DST%\\guide\\\r\n"
    "\r\n"
    "[SAMPLES.files]\r\n"
    "samples\\office.cfg=file,%DST%\\samples\\\r\n"
    "\r\n"
    "[files]\r\n"
    "readme.txt=1233\r\n"
    "mvxnet.dll=48640\r\n"
    "mvxftp.exe=96256\r\n"
    "pelimar.exe=412160\r\n"
    "quenlo.exe=205312\r\n"
    "guide\\intro.txt=20595\r\n"
    "guide\\network.txt=31706\r\n"
    "samples\\office.cfg=2163\r\n"
    "\r\n"
    "[mvxclnt.bch]\r\n"
    "totalsize=183435\r\n"
    "\r\n"
    "[tools.bch]\r\n"
    "totalsize=63298\r\n"
    "\r\n"
    "[disks]\r\n"
    "readme.txt=Morvane Client Disk 1\r\n"
    "mvxnet.dll=Morvane Client Disk 1\r\n"
    "mvxclnt.bch=Morvane Client Disk 1\r\n"
    "guide\\intro.txt=Morvane Client Disk 2\r\n"
    "guide\\network.txt=Morvane Client Disk 2\r\n"
    "tools.bch=Morvane Client Disk 2\r\n";

// Binary mode leaves the "\r\n" in the texts untouched. A failed open or write ends in the
// exception, which the tool's main reports before it stops.
void Write(const std::filesystem::path& file, std::string_view content) {
    std::ofstream out(file, std::ios::binary);
    out << content;
    if (!out.flush()) throw std::runtime_error("cannot write \"" + file.string() + "\"");
}

}  // namespace

// Files of these names already in the directory are replaced.
void WriteSampleMedia(const std::filesystem::path& directory) {
    Write(directory / "setup.dat", kScript);
    Write(directory / "instinfo.ini", kInstallationInfo);
}

}  // namespace screenshots
