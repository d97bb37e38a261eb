/*
 * Creates every shooting control as a child of the given window, names it with its design
 * objectName and places it by converting layout twip positions to pixels. build fills a
 * ShootingControls value one field at a time and returns it. Because each widget has window as its
 * Qt parent, the window owns them and deletes them with itself. mountOrder then lists the same
 * widgets bottom first, leaving out the strip number labels (children of the strip photos) and the
 * menu. It only makes sense after build, since a default value holds only null pointers.
 */
#include "shootingcontrols.h"

#include "capturectrl.h"
#include "imageview.h"
#include "shell/imagebutton.h"
#include "shell/layout.h"
#include "shell/skin.h"

#include <QLabel>
#include <QMenu>

namespace kf {

namespace {

// Converts a layout rectangle to a pixel QRect through the rectangle's own pixels(), so the
// placements below read alike.
QRect pixels(const layout::TwipRect& r)
{
    return r.pixels();
}

} // namespace

ShootingControls ShootingControls::build(QWidget* window)
{
    ShootingControls c;
    // The live picture and the still view both take kPreview, so the still view covers the live
    // area exactly.
    c.live = new capture::CaptureCtrl(window);
    c.live->setObjectName(QStringLiteral("Capture1"));
    c.live->setGeometry(pixels(layout::kPreview));

    c.still = new ImageView(window);
    c.still->setObjectName(QStringLiteral("ixpEffect"));
    c.still->setGeometry(pixels(layout::kPreview));

    // Every fixed-place button is made through this lambda and gets its whole rectangle. The
    // category buttons below only move and keep their own size.
    auto button = [window](const char* name, const QRect& place) {
        auto* b = new ImageButton(QString::fromLatin1(name), window);
        b->setFixedPlace(place);
        return b;
    };

    c.shot = button("cmdShot", pixels(layout::kShot));

    // Four strip positions share one top and one height. Each takes its left edge from
    // kStripLeft[i] and its width from stripWidth(i), so the positions may differ in width.
    for (int i = 0; i < 4; ++i) {
        auto* v = new ImageView(window);
        v->setObjectName(QStringLiteral("ixpPhoto%1").arg(i));
        v->setGeometry(layout::px(layout::kStripLeft[i]), layout::px(layout::kStripTop),
            layout::px(layout::stripWidth(i)), layout::px(layout::kStripHeight));
        v->setFit(true);
        v->setMouseTracking(true);
        c.stripPhotos[std::size_t(i)] = v;
        // Because the label is a child of the strip photo, it moves with it. It starts hidden at
        // the photo's top-left corner. Label names count from 1 (lbDraw1..4) while the views count
        // from 0.
        auto* label = new QLabel(v);
        label->setObjectName(QStringLiteral("lbDraw%1").arg(i + 1));
        label->move(0, 0);
        label->hide();
        c.stripNumbers[std::size_t(i)] = label;
    }
    c.stripPrevious = button("cmdPhotoPre", pixels(layout::kPhotoPre));
    c.stripPrevious->setToolTip(QStringLiteral("向前翻"));
    c.stripNext = button("cmdPhotoNext", pixels(layout::kPhotoNext));
    c.stripNext->setToolTip(QStringLiteral("向后翻"));

    // The fifteen template cells take their geometry from layout::gridCell(i), already converted
    // to pixels here.
    for (int i = 0; i < 15; ++i) {
        auto* v = new ImageView(window);
        v->setObjectName(QStringLiteral("picSub%1").arg(i));
        v->setGeometry(layout::gridCell(i).pixels());
        v->setFit(true);
        c.templateCells[std::size_t(i)] = v;
    }
    c.templatePrevious = button("cmdSubPre", pixels(layout::kSubPre));
    c.templateNext = button("cmdSubNext", pixels(layout::kSubNext));

    // Category i carries the tag kCategoryTags[i]. The test fixture uses the same table to name
    // its template folders image/<tag>, so a button index and a folder index match.
    for (int i = 0; i < 6; ++i) {
        auto* b = new ImageButton(QStringLiteral("cmdSort%1").arg(i), window);
        b->move(layout::sortPlace(i));
        b->setTag(QString::fromUtf8(kCategoryTags[i]));
        c.categories[std::size_t(i)] = b;
    }
    // The tooltips are indexed like kPlacementTwips. Both have seven entries, one per placement
    // button.
    static const char* const placementTips[7] = {"左移", "右移", "上移", "下移", "左旋转", "复位", "右旋转"};
    for (int i = 0; i < 7; ++i) {
        // Each placement button is a square of side kPlacementSize whose top-left corner is its
        // twip position in pixels.
        const QPoint at
            = QPoint(layout::px(layout::kPlacementTwips[i].x()), layout::px(layout::kPlacementTwips[i].y()));
        const int side = layout::px(layout::kPlacementSize);
        auto* b = new ImageButton(QStringLiteral("Image2_%1").arg(i), window);
        b->setFixedPlace(QRect(at, QSize(side, side)));
        b->setToolTip(QString::fromUtf8(placementTips[i]));
        c.placement[std::size_t(i)] = b;
    }

    c.openCamera = button("cmdCamera", pixels(layout::kCamera));
    c.importPhotos = button("cmdphoto", pixels(layout::kImport));
    c.adjustColour = button("cmdadjust", pixels(layout::kAdjust));
    c.deletePhoto = button("cmdDel", pixels(layout::kDelete));
    c.cameraSetup = button("cmdsetup", pixels(layout::kSetup));

    // The frames read the geometry of cell 0 and strip photo 0, so they must be built after those
    // views have been placed above.
    c.templateFrame = new FrameShape(QStringLiteral("Shape1"), window);
    c.templateFrame->surround(c.templateCells[0]->geometry());
    c.stripFrame = new FrameShape(QStringLiteral("Shape2"), window);
    c.stripFrame->surround(c.stripPhotos[0]->geometry());

    // The actions appear in the menu in the order they are added here.
    c.stripMenu = new QMenu(window);
    c.stripMenu->setObjectName(QStringLiteral("mousemenu"));
    c.stripMenu->addAction(QStringLiteral("删除"));
    c.stripMenu->addAction(QStringLiteral("删除全部"));
    c.stripMenu->addAction(QStringLiteral("确定"));
    return c;
}

std::vector<QWidget*> ShootingControls::mountOrder() const
{
    // Bottom first: the live and still views come first and the two frames last, so the frames
    // stack above the cells they surround.
    std::vector<QWidget*> order {live, still, shot};
    order.insert(order.end(), stripPhotos.begin(), stripPhotos.end());
    order.push_back(stripPrevious);
    order.push_back(stripNext);
    order.insert(order.end(), templateCells.begin(), templateCells.end());
    order.push_back(templatePrevious);
    order.push_back(templateNext);
    order.insert(order.end(), categories.begin(), categories.end());
    order.insert(order.end(), placement.begin(), placement.end());
    // The casts give the braced list a single element type, QWidget*, so it deduces as one
    // initializer_list.
    for (QWidget* w : {static_cast<QWidget*>(openCamera), static_cast<QWidget*>(importPhotos),
             static_cast<QWidget*>(adjustColour), static_cast<QWidget*>(deletePhoto),
             static_cast<QWidget*>(cameraSetup), static_cast<QWidget*>(templateFrame),
             static_cast<QWidget*>(stripFrame)})
        order.push_back(w);
    return order;
}

} // namespace kf
