/*
 * Exercises the runtime class records that the FND_ macros attach to classes: identity and
 * ancestry, lookup by name, and factories that hand an instance back as a requested base type. The
 * local hierarchy covers a plain subclass and an abstract class. It also has a class built only
 * through create() whose base sits at a non-zero offset, and a second hierarchy rooted outside
 * fnd::Object.
 */
#include <memory>
#include <string>

#include "platform/foundation/ClassInfo.h"
#include "platform/testing/HarvestTest.h"

using namespace fnd;

namespace {

class BaseCell : public Object {
    FND_CLASS(BaseCell, Object)
public:
    virtual std::string kind() const { return "base"; }
    int padding = 0;
};

class FundCell : public BaseCell {
    FND_CLASS(FundCell, BaseCell)
public:
    std::string kind() const override { return "fund"; }
};

// As BannerCell's first base, Mixin puts BaseCell at an offset inside BannerCell, so returning the
// base needs an adjusted pointer.
class Mixin {
public:
    virtual ~Mixin() = default;
    int mixinValue = 7;
};

// Made only through create(); the parent sits at an offset inside it.
class BannerCell : public Mixin, public BaseCell {
    FND_CLASS_NAMED("QVMBannerCell", BannerCell, BaseCell)
public:
    // The created flag lets the factory test confirm the class record went through this function.
    static std::shared_ptr<BannerCell> create() {
        auto c = std::shared_ptr<BannerCell>(new BannerCell());
        c->created = true;
        return c;
    }
    std::string kind() const override { return "banner"; }
    bool created = false;

private:
    BannerCell() = default;
};

class AbstractCell : public BaseCell {
    FND_CLASS(AbstractCell, BaseCell)
public:
    // The pure virtual means no instance can be built, so the record must report that it cannot
    // create.
    virtual void layout() = 0;
};

// A hierarchy with its own root (not fnd::Object).
class Responder {
    FND_ROOT_CLASS_NAMED("UIResponder", Responder)
public:
    virtual ~Responder() = default;
};

class Control : public Responder {
    FND_CLASS_NAMED("UIControl", Control, Responder)
};

} // namespace

// Registration makes these classes findable by name; the banner is found under its given name, not
// the C++ one.
FND_REGISTER_CLASS(FundCell);
FND_REGISTER_CLASS(BannerCell);

class ClassInfoTest : public harness::HarvestTest {};

TEST_F(ClassInfoTest, IdentityKindOfAndNames) {
    const ClassInfo& fund = FundCell::classInfo();
    // There is one record per class and every call returns it, so identity compares by address.
    EXPECT_EQ(&fund, &FundCell::classInfo());
    EXPECT_EQ(fund.name(), "FundCell");
    EXPECT_EQ(fund.superclass(), &BaseCell::classInfo());
    EXPECT_TRUE(fund.isSubclassOf(BaseCell::classInfo()));
    EXPECT_TRUE(fund.isSubclassOf(Object::classInfo()));
    EXPECT_FALSE(BaseCell::classInfo().isSubclassOf(fund));
    EXPECT_FALSE(fund == BaseCell::classInfo());

    // A class of the same name made elsewhere is still another class.
    const ClassInfo& lookalike = ClassInfo::define("FundCell.lookalike", &BaseCell::classInfo());
    EXPECT_FALSE(lookalike == fund);
    EXPECT_EQ(&ClassInfo::define("FundCell.lookalike"), &lookalike);

    FundCell cell;
    EXPECT_EQ(&cell.objectClass(), &fund);
    EXPECT_TRUE(cell.isKindOfClass(BaseCell::classInfo()));
    EXPECT_TRUE(cell.isMemberOfClass(fund));
    // isMemberOfClass wants the exact class, unlike isKindOfClass, which accepts any ancestor.
    EXPECT_FALSE(cell.isMemberOfClass(BaseCell::classInfo()));

    EXPECT_EQ(NSClassFromString("FundCell"), &fund); // registered at start-up
    EXPECT_EQ(NSClassFromString("QVMBannerCell"), &BannerCell::classInfo());
    EXPECT_EQ(NSStringFromClass(NSClassFromString("QVMBannerCell")), "QVMBannerCell");
    EXPECT_EQ(NSClassFromString("NoSuchCell"), nullptr);
    // An unknown name finds no class, and a null class prints as the empty string.
    EXPECT_EQ(NSStringFromClass(nullptr), "");
}

TEST_F(ClassInfoTest, FactoriesMakeInstancesAsTheAskedType) {
    auto base = NSClassFromString("FundCell")->create<BaseCell>();
    ASSERT_TRUE(base);
    EXPECT_EQ(base->kind(), "fund");
    EXPECT_TRUE(base->isMemberOfClass(FundCell::classInfo()));

    // Through create(), and with the base at an offset (multiple inheritance).
    auto banner = BannerCell::classInfo().create<BaseCell>();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->kind(), "banner");
    // Casting back to BannerCell must reach the same object: both the flag set by create() and the
    // Mixin field read correctly.
    EXPECT_TRUE(std::static_pointer_cast<BannerCell>(banner)->created);
    EXPECT_EQ(std::static_pointer_cast<BannerCell>(banner)->mixinValue, 7);
    auto asObject = BannerCell::classInfo().create<Object>();
    ASSERT_TRUE(asObject);
    EXPECT_TRUE(asObject->isKindOfClass(BaseCell::classInfo()));

    // A factory answers only when its class is a kind of the asked type; BaseCell is not a
    // FundCell.
    EXPECT_FALSE(BaseCell::classInfo().create<FundCell>()); // not a kind of the asked type
    EXPECT_FALSE(AbstractCell::classInfo().canCreate());
    EXPECT_FALSE(AbstractCell::classInfo().create<BaseCell>());
    // A record defined at run time has no factory.
    EXPECT_FALSE(ClassInfo::define("FundCell.lookalike").create<Object>());
}

TEST_F(ClassInfoTest, HierarchiesWithTheirOwnRoot) {
    auto control = Control::classInfo().create<Responder>();
    ASSERT_TRUE(control);
    EXPECT_EQ(&control->objectClass(), &Control::classInfo());
    EXPECT_TRUE(control->isKindOfClass(Responder::classInfo()));
    // A class rooted outside Object is a kind of its own root but not of Object, and that root has
    // no superclass.
    EXPECT_FALSE(control->isKindOfClass(Object::classInfo()));
    EXPECT_EQ(Responder::classInfo().superclass(), nullptr);
    EXPECT_EQ(NSClassFromString("UIControl"), &Control::classInfo());
}
