#include "launcher/restorable_state.h"

#import <AppKit/AppKit.h>
#include <objc/runtime.h>

namespace {

BOOL answerYes(id, SEL, NSApplication*) { return YES; }

}  // namespace

namespace launcher {

void supportSecureRestorableState() {
    // Qt's application delegate answers the application's questions; where
    // this version of Qt does not answer this one, the answer is added to
    // the delegate's class.
    id<NSApplicationDelegate> delegate = [NSApp delegate];
    if (delegate == nil) return;
    SEL selector = NSSelectorFromString(@"applicationSupportsSecureRestorableState:");
    if ([delegate respondsToSelector:selector]) return;
    NSString* types = [NSString stringWithFormat:@"%s@:@", @encode(BOOL)];
    class_addMethod([delegate class], selector, reinterpret_cast<IMP>(answerYes), types.UTF8String);
}

}  // namespace launcher
