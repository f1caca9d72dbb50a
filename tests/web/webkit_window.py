#!/usr/bin/python3
# A WebKitGTK window that is a web view and nothing else, for WebKit's
# WebDriver (WebKitWebDriver starts it with --automation). Unlike a browser
# with a toolbar, its view is as large as the window, so a test can give it
# a phone's size; GDK_SCALE gives its device pixels per CSS pixel.
#   --init-script=FILE  runs FILE's script in every document before the page's own
#   --without-webgl     a browser that offers no WebGL at all
#   --title=TITLE       the window's title, by which XTest's tools find it
#   --text-size=PX      the visitor's text size: the default font's, 16 unless set
import sys

import gi
gi.require_version('Gtk', '3.0')
gi.require_version('WebKit2', '4.1')
from gi.repository import Gtk, WebKit2

initScripts = [open(arg.split('=', 1)[1]).read() for arg in sys.argv[1:] if arg.startswith('--init-script=')]
withWebGl = '--without-webgl' not in sys.argv[1:]
title = next((arg.split('=', 1)[1] for arg in sys.argv[1:] if arg.startswith('--title=')), 'WebKit')
textSize = int(next((arg.split('=', 1)[1] for arg in sys.argv[1:] if arg.startswith('--text-size=')), '16'))

context = WebKit2.WebContext.get_default()
context.set_automation_allowed(True)


def newView(session):
    content = WebKit2.UserContentManager()
    for script in initScripts:
        content.add_script(WebKit2.UserScript(script, WebKit2.UserContentInjectedFrames.ALL_FRAMES,
                                              WebKit2.UserScriptInjectionTime.START, None, None))
    view = WebKit2.WebView(web_context=context, user_content_manager=content, is_controlled_by_automation=True)
    settings = view.get_settings()
    settings.set_enable_webgl(withWebGl)
    settings.set_default_font_size(textSize)
    settings.set_default_monospace_font_size(round(textSize * 13 / 16))
    window = Gtk.Window(title=title)
    window.add(view)
    view.connect('close', lambda _: window.destroy())
    # In front, with the keyboard's focus, as a window manager puts a new window.
    window.show_all()
    view.grab_focus()
    window.present()
    return view


def automationStarted(_, session):
    info = WebKit2.ApplicationInfo()
    info.set_name('kestrovalim-webkit-window')
    info.set_version(1, 0, 0)
    session.set_application_info(info)
    session.connect('create-web-view', newView)


context.connect('automation-started', automationStarted)
Gtk.main()
