// The main of a folder's test runner: `runner TestClass [QtTest arguments…]` runs one class the
// way QTEST_MAIN would have run it alone. Built once into a library every runner links.
#include "support/TestRegistry.h"

#include <QTest>

#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    const auto &tests = ostrane::test::registeredTests();
    const auto found = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (found == tests.end()) {
        std::fprintf(stderr, "usage: %s TestClass [QtTest arguments]\ntest classes:\n", argv[0]);
        for (const auto &[name, test] : tests)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }

    // QtTest sees the runner as if it were the class's own executable.
    std::vector<char *> arguments{argv[0]};
    for (int i = 2; i < argc; ++i)
        arguments.push_back(argv[i]);
    int count = int(arguments.size());
    arguments.push_back(nullptr);

    found->second.initMain();
    const std::unique_ptr<QCoreApplication> app = found->second.createApplication(count, arguments.data());
    const std::unique_ptr<QObject> testObject = found->second.create();
    QTest::setMainSourcePath(found->second.sourceFile);
    const int result = QTest::qExec(testObject.get(), count, arguments.data());
    // A request still out when its stand-in went ends on a later turn of the event loop, and the
    // coroutines awaiting it end with it; without these turns they would stay suspended at exit
    // and count as leaks.
    QTest::qWait(50);
    return result;
}
