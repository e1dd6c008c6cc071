// torvane-pose: poses a fighter of the real match in one moment of a state and draws both fighters from the side
// and from above into a PNG, or sweeps a state's clip and reports where the blade meets the other fighter.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "Cli.h"
#include "PoseGeometry.h"
#include "Raster.h"
#include "game/combat/Character.h"
#include "platform/animation/Animator.h"
#include "platform/app/ProgramMain.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace {

using platform::Vector3;

constexpr const char* kDescription =
    "Poses a fighter of the real match at a moment of a state and draws both fighters, or sweeps a state's clip and\n"
    "prints what the blade overlaps while it is live.";

constexpr const char* kFooter =
    "Exit codes: 0 done, 1 the picture could not be written, 2 bad usage, 3 a content error, 4 an unexpected error\n"
    "(named in one line on standard error).";

// Parse fills this from the command line, and the defaults stand for options not given. Names of
// states and the weapon index are checked only in Main, once the stage has loaded the real
// records.
struct Options {
    pose::Side side = pose::Side::Player;
    std::string state;
    std::vector<float> times;  // none given: 0
    std::string out;
    bool sweep = false;
    float step = 1.0f / 60.0f;
    // -1 means that the fighters keep their own weapons; --weapon itself accepts no negative
    // number.
    int weapon = -1;
    std::string otherState = "Fight Idle";
    float otherTime = 0;
    bool list = false;
    std::string content = TORVANE_CONTENT_DIR;
};

// For errors found in Main after parsing, where the stage is already running. It ends the process
// with code 2, and [[noreturn]] tells the compiler that the code after a failed check is not
// reached.
[[noreturn]] void Usage(const std::string& error) { std::exit(cli::BadUsage("torvane-pose", error)); }

// The options, or the exit code to end with (after --help or a bad flag).
std::variant<Options, int> Parse(int argc, char** argv) {
    Options o;
    std::string fighter = "player";
    auto parser = cli::MakeApp("torvane-pose", "torvane-pose [options]", kDescription, kFooter);
    CLI::App& app = *parser;
    app.add_option("--fighter", fighter,
                   "the fighter to pose (default player); the other one stands in its fighting idle")
        ->option_text("player|agent")
        ->check(cli::OneOf({"player", "agent"}));
    app.add_option("--state", o.state, "the state to play (an attack, dodge, hit reaction, idle or victory pose)")
        ->type_name("NAME");
    // The comma splits before the check runs, so "0.2,0.5" gives two values that are each held to
    // 0 to 1, and later two rows in the picture.
    app.add_option("--time", o.times, "normalized time within the state, 0 to 1 (default 0); several make one row each")
        ->option_text("T[,T...]")
        ->delimiter(',')
        ->check(cli::Number(0, 1));
    app.add_option("--out", o.out, "draw the moment: side view (looking along -X) and top view (looking down -Y)")
        ->type_name("FILE.png");
    app.add_flag("--sweep", o.sweep,
                 "sample the state's clip and print what the blade overlaps at each time; with no --state, every state "
                 "whose clip makes the weapon live");
    app.add_option("--step", o.step, "sweep step in seconds of clip time (default one frame, 1/60)")
        ->type_name("S")
        ->check(cli::PositiveNumber());
    app.add_option("--weapon", o.weapon, "both fighters hold that weapon record instead of their own")
        ->type_name("INDEX")
        ->check(cli::WholeNumber());
    app.add_option("--other-state", o.otherState, "the other fighter's state (default \"Fight Idle\")")
        ->type_name("NAME");
    // Takes any finite number, unlike --time, which is held to 0 to 1.
    app.add_option("--other-time", o.otherTime, "the other fighter's normalized time (default 0)")
        ->type_name("T")
        ->check(cli::Number());
    app.add_flag("--list", o.list, "print the fighter's states with their clip lengths and live windows");
    app.add_option("--content", o.content, "the content folder (default the built-in content)")->type_name("DIR");
    if (auto exit = cli::Parse(app, argc, argv)) return *exit;
    // OneOf has already refused other words, so what is not "agent" is "player".
    o.side = fighter == "agent" ? pose::Side::Agent : pose::Side::Player;
    // Filled in after parsing so that Draw has at least one row; a canvas for zero times would
    // have no height.
    if (o.times.empty()) o.times = {0};
    // --list, --sweep and --out may be combined, but one of them must be there. A sweep may go
    // without --state, whereas a picture needs to know what to pose.
    if (!o.list && !o.sweep && o.out.empty()) return cli::BadUsage(app, "nothing to do: give --out, --sweep or --list");
    if (!o.out.empty() && o.state.empty()) return cli::BadUsage(app, "--out needs --state");
    return o;
}

// Three decimals are the default because times in seconds and gaps in metres then show
// milliseconds and millimetres.
std::string Fixed(double v, int decimals = 3) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// The dash marks an empty list, so a report line never ends in a bare colon that could be read as
// cut off.
std::string Join(const std::vector<std::string>& names) {
    if (names.empty()) return "-";
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

std::vector<std::string> Names(const std::vector<pose::PartTouch>& touches) {
    std::vector<std::string> out;
    for (const pose::PartTouch& t : touches) out.push_back(t.name);
    return out;
}

// Gives the window both as a fraction of the clip and in seconds. With on 0.25, off 0.5 and a clip
// of 1.2 s it reads "live 0.25-0.50 (0.300-0.600 s)"; without a deactivation event both ends read
// "end".
std::string WindowText(const pose::LiveWindow& w, float seconds) {
    if (!w.Has()) return "no live window";
    return "live " + Fixed(w.on, 2) + "-" + (w.off >= 0 ? Fixed(w.off, 2) : "end") + " (" + Fixed(w.on * seconds) +
           "-" + (w.off >= 0 ? Fixed(w.off * seconds) : "end") + " s)";
}

// --- drawing --------------------------------------------------------------------------------------------------

struct View {
    // A flat, orthographic view: the panel's top-left corner and size in pixels, and uMin and
    // vMax, the world coordinates in metres at its left and top edges. scale is in pixels per
    // metre.
    int x0, y0, w, h;
    Vector3 u, v;  // world axes along the screen's right and up
    float uMin, vMax, scale;
    void Project(Vector3 p, float& x, float& y) const {
        // Distance along the viewing direction drops out, since just the parts along u and v are
        // kept. With x0 = 4, uMin = -0.75 and scale = 210, a point at u = 0 lands at x = 4 + 0.75
        // * 210 = 161.5.
        x = static_cast<float>(x0) + (Vector3::Dot(p, u) - uMin) * scale;
        // Pixel rows grow downwards while v grows upwards, hence vMax minus the value: a point at
        // v = vMax lies on the top edge.
        y = static_cast<float>(y0) + (vMax - Vector3::Dot(p, v)) * scale;
    }
};

constexpr pose::Rgb kBackground{22, 24, 30}, kGrid{48, 52, 62}, kText{220, 224, 232}, kDim{130, 136, 150};
constexpr pose::Rgb kPlayer{90, 160, 255}, kAgent{255, 120, 90}, kPlayerShape{55, 85, 130}, kAgentShape{130, 70, 60};
constexpr pose::Rgb kStruck{255, 220, 40}, kOwnStruck{235, 80, 235}, kLiveBlade{90, 255, 130},
    kColdBlade{235, 235, 235};

// An orthographic capsule is a stadium: two half circles joined by two lines.
void DrawShape(pose::Canvas& c, const View& view, const pose::WorldShape& s, pose::Rgb colour, float thickness) {
    using Kind = platform::ColliderShape::Kind;
    float x, y;
    if (s.kind == Kind::Sphere) {
        view.Project(s.center, x, y);
        c.Circle(x, y, s.radius * view.scale, colour, thickness);
        return;
    }
    if (s.kind == Kind::Box) {
        Vector3 corners[8];
        // The three low bits of i pick the sign on each axis, so corner 0 is (-,-,-) and corner 7
        // is (+,+,+). The edges below rely on this numbering.
        for (int i = 0; i < 8; ++i) {
            const Vector3 local{(i & 1 ? 1.f : -1.f) * s.halfExtents.x, (i & 2 ? 1.f : -1.f) * s.halfExtents.y,
                                (i & 4 ? 1.f : -1.f) * s.halfExtents.z};
            corners[i] = s.center + s.rotation * local;
        }
        for (int i = 0; i < 8; ++i)
            for (int bit = 1; bit < 8; bit <<= 1) {
                // Two corners share an edge when they differ in one bit. Setting a bit that is
                // already set gives i again and is skipped, so each of the 12 edges is drawn once,
                // from its lower corner: 0 goes to 1, 2 and 4, while 7 starts none.
                const int j = i | bit;
                if (j == i) continue;
                float x1, y1;
                view.Project(corners[i], x, y);
                view.Project(corners[j], x1, y1);
                c.Line(x, y, x1, y1, colour, thickness);
            }
        return;
    }
    float ax, ay, bx, by;
    view.Project(s.a, ax, ay);
    view.Project(s.b, bx, by);
    const float r = s.radius * view.scale;
    float dx = bx - ax, dy = by - ay;
    const float len = std::hypot(dx, dy);
    // Seen end on, the two cap centres fall on nearly the same pixel. The capsule is then just a
    // circle, and returning here also avoids dividing by a length near 0.
    if (len < 0.5f) {
        c.Circle(ax, ay, r, colour, thickness);
        return;
    }
    dx /= len;
    dy /= len;
    // The direction turned by a quarter and stretched to the radius. The two straight sides run
    // parallel to the axis at this distance, one on each side.
    const float nx = -dy * r, ny = dx * r;
    c.Line(ax + nx, ay + ny, bx + nx, by + ny, colour, thickness);
    c.Line(ax - nx, ay - ny, bx - nx, by - ny, colour, thickness);
    for (int i = 0; i < 64; ++i) {
        // Each half circle is drawn as 64 short chords, from angle 0 to pi.
        const float a0 = 3.14159265f * static_cast<float>(i) / 64.0f,
                    a1 = 3.14159265f * static_cast<float>(i + 1) / 64.0f;
        // Half circles turned away from the other end.
        auto arc = [&](float cx, float cy, float sign, float ang) {
            // With sign 1 this points from b towards a and beyond, with -1 the other way, so each
            // cap bulges outwards. At angle 0 and pi the arc meets the straight sides, and at pi /
            // 2 it reaches furthest out.
            const float ux = sign * -dx, uy = sign * -dy;  // outward
            const float px = -uy, py = ux;
            const float ca = std::cos(ang), sa = std::sin(ang);
            return std::pair<float, float>{cx + (px * ca + ux * sa) * r, cy + (py * ca + uy * sa) * r};
        };
        auto [p0x, p0y] = arc(ax, ay, 1, a0);
        auto [p1x, p1y] = arc(ax, ay, 1, a1);
        c.Line(p0x, p0y, p1x, p1y, colour, thickness);
        auto [q0x, q0y] = arc(bx, by, -1, a0);
        auto [q1x, q1y] = arc(bx, by, -1, a1);
        c.Line(q0x, q0y, q1x, q1y, colour, thickness);
    }
}

void DrawSkeleton(pose::Canvas& c, const View& view, const platform::Transform& root, pose::Rgb colour) {
    // Bones are recognised by object name, so the rig's bone objects must carry the names that
    // HumanBodyBoneName gives.
    std::set<std::string> humanoid;
    for (int b = 0; b < static_cast<int>(platform::HumanBodyBones::LastBone); ++b)
        humanoid.insert(platform::HumanBodyBoneName(static_cast<platform::HumanBodyBones>(b)));
    // Walks the tree with its own stack instead of recursion. The order of visits does not matter,
    // because each bone draws its own dot and the line to its parent.
    std::vector<const platform::Transform*> stack{&root};
    while (!stack.empty()) {
        const platform::Transform* t = stack.back();
        stack.pop_back();
        // Children are pushed before the name test, so bones below an object that is no humanoid
        // bone, such as the model's root, are still reached.
        for (const platform::Transform* child : t->children()) stack.push_back(child);
        if (!humanoid.count(t->gameObject().name())) continue;
        float x, y;
        view.Project(t->position(), x, y);
        const platform::Transform* parent = t->parent();
        // A line is drawn only to a direct parent that is itself a humanoid bone; otherwise the
        // bone gets its dot alone.
        if (parent && humanoid.count(parent->gameObject().name())) {
            float px, py;
            view.Project(parent->position(), px, py);
            c.Line(px, py, x, y, colour, 3);
        }
        c.Disc(x, y, 3.5f, colour);
    }
}

// Draws the stage as it stands, so the caller must have posed the fighters and worked out the
// touches for that same pose. Later layers cover earlier ones: grid, body shapes, skeletons,
// hilts, the other blade, then the blade of the posed fighter and the title.
void DrawPanel(pose::Canvas& c, const View& view, pose::PoseStage& stage, pose::Side side, bool live,
               const std::vector<std::string>& struck, const std::vector<std::string>& ownStruck,
               const std::string& title) {
    // A metre grid on the panel, the floor and the fighters' places.
    for (float m = -3; m <= 3.01f; m += 0.5f) {
        float x0, y0, x1, y1;
        view.Project(view.u * m + view.v * (view.vMax - static_cast<float>(view.h) / view.scale), x0, y0);
        view.Project(view.u * m + view.v * view.vMax, x1, y1);
        c.Line(x0, y0, x1, y1, kGrid);
        view.Project(view.u * view.uMin + view.v * m, x0, y0);
        view.Project(view.u * (view.uMin + static_cast<float>(view.w) / view.scale) + view.v * m, x1, y1);
        c.Line(x0, y0, x1, y1, m == 0 ? kDim : kGrid);
    }
    for (pose::Side s : {pose::Side::Player, pose::Side::Agent}) {
        const bool subject = s == side;
        const std::vector<pose::BodyPart> parts = pose::BodyPartsOf(stage.Fighter(s));
        for (const pose::BodyPart& p : parts) {
            const pose::WorldShape w = pose::WorldShapeOf(*p.collider);
            // struck holds names on the other fighter and ownStruck names on the posed one. Both
            // fighters can have parts with the same name, so the list must be chosen by fighter,
            // or a hit on one would light up both.
            const std::vector<std::string>& hits = subject ? ownStruck : struck;
            const bool hit = std::find(hits.begin(), hits.end(), p.name) != hits.end();
            if (hit)
                DrawShape(c, view, w, subject ? kOwnStruck : kStruck, 3);
            else
                DrawShape(c, view, w, s == pose::Side::Player ? kPlayerShape : kAgentShape, 1);
        }
    }
    for (pose::Side s : {pose::Side::Player, pose::Side::Agent})
        DrawSkeleton(c, view, stage.Fighter(s).Model()->transform(), s == pose::Side::Player ? kPlayer : kAgent);
    for (pose::Side s : {pose::Side::Player, pose::Side::Agent}) {
        // The hilt: from the grip to where the blade's capsule begins.
        const platform::Transform& grip = stage.Blade(s).transform();
        const pose::WorldShape blade = stage.BladeShape(s);
        float x0, y0, x1, y1;
        view.Project(grip.position(), x0, y0);
        view.Project(blade.a, x1, y1);
        c.Line(x0, y0, x1, y1, s == side ? kColdBlade : kDim, 2);
    }
    DrawShape(c, view, stage.BladeShape(pose::OtherSide(side)), kDim, 1.5f);
    // Green while t lies in the live window, so the colour tells whether the overlap shown counts
    // as a live one.
    DrawShape(c, view, stage.BladeShape(side), live ? kLiveBlade : kColdBlade, 2.5f);
    c.Text(static_cast<float>(view.x0 + 8), static_cast<float>(view.y0 + 6), title, kDim, 2);
}

// Each view shows 2.95 m across (from 0.75 m behind the player to past the opponent) and 2.8 m down.
constexpr float kPanelMetres[2] = {2.95f, 2.8f};
// Room for the three text lines that DrawRow puts at 6, 32 and 56 pixels below the top of the row.
// Draw adds it to the height of each row, so both places must use the same value.
constexpr int kHeaderPixels = 84;

// One row of the picture: the header lines and the two views of the fighters as they stand now.
void DrawRow(pose::Canvas& canvas, int top, float scale, pose::PoseStage& stage, const Options& o, float t,
             std::string& report) {
    // Dereferenced without a test: Parse demands --state with --out, and Main has already refused
    // a state that the fighter lacks.
    const platform::AnimatorState* state = stage.FindState(o.side, o.state);
    const pose::LiveWindow window = pose::LiveWindowOf(*state);
    const pose::WorldShape blade = stage.BladeShape(o.side);
    // The touches are worked out once for the row and shared by both panels, the header and the
    // report, so that they agree.
    const std::vector<std::string> struck =
        pose::PartsTouched(blade, pose::BodyPartsOf(stage.Fighter(pose::OtherSide(o.side))));
    const std::vector<std::string> own = pose::PartsTouched(blade, pose::BodyPartsOf(stage.Fighter(o.side)));
    const bool live = window.Contains(t);

    const int panelW = static_cast<int>(kPanelMetres[0] * scale), panelH = static_cast<int>(kPanelMetres[1] * scale);
    const int header = kHeaderPixels;
    // Looks along -X, with +Z to the right and +Y up. Its top is at 2.7 m and the panel shows 2.8
    // m, so the floor sits 0.1 m above the lower edge.
    const View side{4, top + header, panelW, panelH, {0, 0, 1}, {0, 1, 0}, -0.75f, 2.7f, scale};
    // Looks down, with -X towards the top of the picture; the 2.8 m are split evenly, from -1.4 to
    // 1.4 m. It shares uMin with the side view, so a point has the same horizontal place in both
    // panels.
    const View above{panelW + 8, top + header, panelW, panelH, {0, 0, 1}, {-1, 0, 0}, -0.75f, 1.4f, scale};
    DrawPanel(canvas, side, stage, o.side, live, struck, own, "side, along -X (right +Z, up +Y)");
    DrawPanel(canvas, above, stage, o.side, live, struck, own, "top, down -Y (right +Z, up -X)");

    const float seconds = state->Length();
    const float y = static_cast<float>(top);
    canvas.Text(8, y + 6,
                std::string(pose::SideName(o.side)) + "  " + o.state + "   t = " + Fixed(t, 2) + "  (" +
                    Fixed(t * seconds) + " s of " + Fixed(seconds) + " s)   " + WindowText(window, seconds) +
                    (live ? "   LIVE" : ""),
                live ? kLiveBlade : kText, 2);
    canvas.Text(8, y + 32,
                std::string("blade touches ") + pose::SideName(pose::OtherSide(o.side)) + ": " + Join(struck), kStruck,
                2);
    // The reverse question: what the other fighter's blade overlaps on the posed one. It has no
    // highlight of its own in the panels, so it appears only in words.
    const std::vector<std::string> incoming =
        pose::PartsTouched(stage.BladeShape(pose::OtherSide(o.side)), pose::BodyPartsOf(stage.Fighter(o.side)));
    canvas.Text(8, y + 56,
                "blade touches itself: " + Join(own) + "    " + pose::SideName(pose::OtherSide(o.side)) +
                    "'s blade touches " + pose::SideName(o.side) + ": " + Join(incoming),
                kOwnStruck, 2);
    report += "  t=" + Fixed(t, 2) + (live ? " live" : "") + ", touches " + pose::SideName(pose::OtherSide(o.side)) +
              ": " + Join(struck) + "; itself: " + Join(own) + "; " + pose::SideName(pose::OtherSide(o.side)) +
              "'s blade touches it: " + Join(incoming) + "\n";
}

// Several times are stacked as rows at a smaller scale. At 210 pixels per metre a panel is 619 by
// 588 pixels, which makes a single picture 1250 by 680; at 150, two rows give 896 by 1024.
int Draw(pose::PoseStage& stage, const Options& o) {
    const float scale = o.times.size() > 1 ? 150.0f : 210.0f;  // pixels per metre
    const int rowH = kHeaderPixels + static_cast<int>(kPanelMetres[1] * scale) + 8;
    // The 12 extra pixels are three gaps of 4: left of the first panel, between the panels and
    // right of the second. They match the 4 and panelW + 8 in DrawRow.
    pose::Canvas canvas(static_cast<int>(kPanelMetres[0] * scale) * 2 + 12, rowH * static_cast<int>(o.times.size()),
                        kBackground);
    std::string report;
    for (size_t i = 0; i < o.times.size(); ++i) {
        // Must come before DrawRow, which reads bones, colliders and blades from the stage and is
        // given t just for the labels and the live test.
        stage.Pose(o.side, o.state, o.times[i]);
        DrawRow(canvas, static_cast<int>(i) * rowH, scale, stage, o, o.times[i], report);
    }
    // The report is held back until the picture is saved, so a failed write prints the error and
    // no result.
    if (!canvas.WritePng(o.out)) {
        std::cerr << "torvane-pose: cannot write " << o.out << "\n";
        return 1;
    }
    std::cout << "wrote " << o.out << ": " << pose::SideName(o.side) << " " << o.state << "\n" << report;
    return 0;
}

// --- sweeps -----------------------------------------------------------------------------------------------------

void PrintSweep(pose::PoseStage& stage, pose::Side side, const std::string& state, float step) {
    const pose::Sweep s = pose::SweepState(stage, side, state, step);
    const char* other = pose::SideName(pose::OtherSide(side));
    std::cout << "sweep " << pose::SideName(side) << " " << state << ": clip " << Fixed(s.clipSeconds) << " s, "
              << WindowText(s.window, s.clipSeconds) << "\n";
    // Sets, because a part is usually touched in several samples in a row and should be named
    // once. The summary is therefore in alphabetical order, not in rig order.
    std::set<std::string> inWindow, before, ownInWindow;
    // -1 stands for no touch yet; sample times start at 0, so no real one can be mistaken for it.
    float first = -1;
    for (const pose::SweepSample& sample : s.samples) {
        const bool live = s.window.Contains(sample.t);
        const std::vector<std::string> names = Names(sample.other);
        // A positive gap gets a leading space to line up with the minus sign of an overlap.
        std::cout << "  t=" << Fixed(sample.t, 3) << " " << Fixed(sample.t * s.clipSeconds) << "s"
                  << (live ? " live" : "     ") << "  gap " << (sample.otherSeparation > 0 ? " " : "")
                  << Fixed(sample.otherSeparation) << "  " << other << ": " << Join(names)
                  << "  own: " << Join(sample.own) << "\n";
        if (live) {
            inWindow.insert(names.begin(), names.end());
            ownInWindow.insert(sample.own.begin(), sample.own.end());
            if (first < 0 && !names.empty()) first = sample.t;
        }
        // Needs the test for a window: without one, on is -1 and there is no activation to be
        // before.
        if (s.window.Has() && sample.t < s.window.on) before.insert(names.begin(), names.end());
    }
    // The delay is counted from activation, not from the start of the clip: on = 0.25, a first
    // touch at 0.3 and a clip of 1.2 s give 0.05 * 1.2 = 0.060 s. It is as fine as the sweep step.
    std::cout << "  live window: " << other << " " << Join({inWindow.begin(), inWindow.end()});
    if (first >= 0)
        std::cout << "; first touch t=" << Fixed(first, 3) << ", " << Fixed((first - s.window.on) * s.clipSeconds)
                  << " s after activation";
    std::cout << "\n  before activation: " << Join({before.begin(), before.end()})
              << "\n  own parts while live: " << Join({ownInWindow.begin(), ownInWindow.end()}) << "\n";
}

// The layer name is printed before the state, as states are grouped by layer in the controller.
// The lengths and windows come from the clip data, so no fighter is posed for this.
void PrintList(pose::PoseStage& stage, pose::Side side) {
    for (const platform::AnimatorLayer& layer : stage.ControllerOf(side).layers)
        for (const platform::AnimatorState& s : layer.states)
            std::cout << layer.name << "." << s.name << ": " << Fixed(s.Length()) << " s" << (s.loop ? " loop" : "")
                      << ", " << WindowText(pose::LiveWindowOf(s), s.Length()) << "\n";
}

}  // namespace

// Parses, boots the stage, arms and poses the other fighter, and then lists, sweeps and draws in
// that order, as far as each was asked for. The other fighter is posed once and holds that pose
// through the sweeps and each row of the picture.
static int Main(int argc, char** argv) {
    const auto parsed = Parse(argc, argv);
    if (const int* exit = std::get_if<int>(&parsed)) return *exit;
    const Options& o = std::get<Options>(parsed);
    // The game's own log would only clutter the report; errors still show.
    platform::Log::ClearSinks();
    // Installed before the stage is built, so that errors raised while it loads are already shown.
    const int sink = platform::Log::AddSink([](platform::LogLevel level, std::string_view line) {
        if (level == platform::LogLevel::Error) std::cerr << "error: " << line << "\n";
    });
    int rc = 0;
    {  // what fails in here reaches RunProgram, which reports it
        pose::PoseStage stage(o.content);
        // The count is known only once the content is loaded. With 5 records, 0 to 4 pass; the
        // default of -1 passes as well and skips Arm.
        if (o.weapon >= stage.WeaponCount())
            Usage("--weapon " + std::to_string(o.weapon) + " is outside the " + std::to_string(stage.WeaponCount()) +
                  " weapon records (0 to " + std::to_string(stage.WeaponCount() - 1) + ")");
        // Arming comes before any posing or sweeping, so that the touches are measured with the
        // chosen weapon.
        if (o.weapon >= 0) stage.Arm(o.weapon);
        const pose::Side other = pose::OtherSide(o.side);
        // Checked here to end as bad usage with a clear message; Pose would throw for an unknown
        // state.
        if (!stage.FindState(other, o.otherState))
            Usage("the " + std::string(pose::SideName(other)) + " has no state \"" + o.otherState + "\"");
        stage.Pose(other, o.otherState, o.otherTime);
        // Holds for --list and --sweep too, and lets DrawRow use the state without a test of its
        // own.
        if (!o.state.empty() && !stage.FindState(o.side, o.state))
            Usage("the " + std::string(pose::SideName(o.side)) + " has no state \"" + o.state + "\"");
        if (o.list) PrintList(stage, o.side);
        if (o.sweep) {
            if (!o.state.empty()) {
                PrintSweep(stage, o.side, o.state, o.step);
            } else {
                // Without a state, the sweep covers the clips that have an activation event; the
                // others would have no live window to report on.
                for (const platform::AnimatorLayer& layer : stage.ControllerOf(o.side).layers)
                    for (const platform::AnimatorState& s : layer.states)
                        if (pose::LiveWindowOf(s).Has()) PrintSweep(stage, o.side, s.name, o.step);
            }
        }
        // Drawing is the only step that changes the exit code, to 1 when the picture cannot be
        // written.
        if (!o.out.empty()) rc = Draw(stage, o);
    }
    // Removed after the block has destroyed the stage, so errors logged while it shuts down still
    // reach standard error.
    platform::Log::RemoveSink(sink);
    return rc;
}

int main(int argc, char** argv) {
    return platform::RunProgram("torvane-pose", [&] { return Main(argc, argv); });
}
