// Writes PNG screenshots of the main window and of every dialog template of the program,
// rendered by the Qt backend on the offscreen platform, so anyone can see what a user sees.
#include "platform/gui/Dialog.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/Painter.h"
#include "platform/gui/qt/QtBackend.h"
#include "platform/gui/qt/QtPeer.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace gui = platform::gui;

namespace {

constexpr const char kUsage[] =
    "usage: screenshots DIR\n"
    "\n"
    "Writes DIR/main-window.png (the main window at 1024 x 768, its picture drawn) and one\n"
    "DIR/<template>.png per dialog template of the program (\"#108\" is written 108.png),\n"
    "each dialog shown as the program makes it, over the main window. Runs on Qt's offscreen\n"
    "platform unless QT_QPA_PLATFORM says otherwise; DIR is created when missing.\n"
    "\n"
    "  --help   this text\n"
    "\n"
    "exit code: 0 when every image was written, 1 when one could not be, 2 for a wrong\n"
    "command line.\n";

// The main window: a frame whose client area shows picture 101 stretched over it, as the
// program's background does.
class PictureFrame final : public gui::Window {
public:
    void OnPaint(gui::Painter& painter) override {
        const gui::Rect client = GetClientRect();
        painter.FillSolidRect(client, gui::RGB(0, 0, 128));
        const auto bytes = resources::FindResource("METAFILE", 101);
        const auto header = gui::ReadPlaceableHeader(bytes);
        if (!header) return;
        painter.SaveDC();
        painter.SetMapMode(gui::MM_ANISOTROPIC);
        painter.SetWindowOrg(header->bounds.left, header->bounds.top);
        painter.SetWindowExt(header->bounds.Width(), header->bounds.Height());
        painter.SetViewportOrg(client.left, client.top);
        painter.SetViewportExt(client.Width(), client.Height());
        gui::PlayMetaFile(painter, bytes.subspan(gui::PLACEABLE_HEADER_SIZE));
        painter.RestoreDC(-1);
    }
};

void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

bool Save(QWidget* widget, const std::filesystem::path& file) {
    if (!widget || !widget->grab().save(QString::fromStdString(file.string()), "PNG")) {
        std::fprintf(stderr, "screenshots: cannot write \"%s\"\n", file.string().c_str());
        return false;
    }
    std::printf("%s\n", file.string().c_str());
    return true;
}

std::string FileName(const gui::DialogTemplate& dialogTemplate) {
    std::string name = gui::TemplateName(dialogTemplate);
    if (name.starts_with("#")) name.erase(0, 1);
    return name + ".png";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2 || std::string(argv[1]).starts_with("--")) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        std::fprintf(stderr, "screenshots: cannot create \"%s\": %s\n", directory.string().c_str(),
                     error.message().c_str());
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto backend = gui::CreateQtBackend(argc, argv);
    gui::InstallBackend(backend.get());

    bool ok = true;
    PictureFrame frame;
    frame.CreateFrame("Morvane Installation", gui::WS_OVERLAPPEDWINDOW, gui::Rect{0, 0, 1024, 768}, {});
    frame.ShowWindow(gui::SW_SHOWNORMAL);
    Settle();
    ok = Save(gui::WidgetOf(&frame), directory / "main-window.png") && ok;

    for (std::size_t i = 0; i < resources::generated::kDialogCount; ++i) {
        const gui::DialogTemplate& dialogTemplate = resources::generated::kDialogs[i];
        gui::Dialog dialog;
        if (!dialog.Create(dialogTemplate, &frame)) {
            std::fprintf(stderr, "screenshots: cannot create dialog %s\n", gui::TemplateName(dialogTemplate).c_str());
            ok = false;
            continue;
        }
        dialog.CenterWindow();
        dialog.ShowWindow(gui::SW_SHOW);  // the copy dialog is made hidden
        Settle();
        ok = Save(gui::WidgetOf(&dialog), directory / FileName(dialogTemplate)) && ok;
        dialog.DestroyWindow();
        Settle();
    }
    frame.DestroyWindow();
    gui::InstallBackend(nullptr);
    return ok ? 0 : 1;
}
