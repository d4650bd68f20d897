#!/usr/bin/env python3
"""Writes the main window's pictures (SVG) and the resource file that lists them.

Every picture button is a rounded tile in the colour of its page with a white pictogram and,
where the command acts on a subject (add, query, list...), a small round badge. Run it from
anywhere after changing a picture; the output is committed with it.
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
HOST = os.path.dirname(HERE)

# page colours: light (top of the tile) and dark (bottom, and the details inside pictograms)
COLOURS = {
    'trans': ('#5b9cf5', '#1f5fd0'),
    'storage': ('#2fc7b3', '#0d8276'),
    'stats': ('#a184f4', '#6a3fd1'),
    'member': ('#f9a94b', '#d9720f'),
    'daily': ('#4fcf7c', '#1b9146'),
    'sys': ('#8a9bb2', '#44546b'),
    'exit': ('#f47a6f', '#c9352a'),
}

W = '#fff'


def star_points(cx, cy, ro, ri, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        a = math.radians(rot + i * 180 / n)
        pts.append(f'{cx + r * math.cos(a):.2f},{cy + r * math.sin(a):.2f}')
    return ' '.join(pts)


def gear_path(cx, cy, ro, ri, hole, teeth=8):
    d = []
    step = 2 * math.pi / teeth
    for i in range(teeth):
        a0 = i * step
        for (a, r) in ((a0 - step * 0.18, ro), (a0 + step * 0.18, ro), (a0 + step * 0.32, ri), (a0 + step * 0.68, ri)):
            d.append(f'{cx + r * math.cos(a):.2f},{cy + r * math.sin(a):.2f}')
    path = 'M' + ' L'.join(d) + ' Z'
    path += (f' M{cx + hole:.2f},{cy:.2f} a{hole},{hole} 0 1,0 {-2 * hole:.2f},0'
             f' a{hole},{hole} 0 1,0 {2 * hole:.2f},0 Z')
    return path


# ---- pictograms on a 64 x 64 tile, white, details in the tile's dark colour {D} ------------
GLYPHS = {
    'cart': '''<path d="M21 21h27l-4.5 15H24z" fill="#fff" opacity=".45"/>
<path d="M11 15h7l5.5 21h20.5l4.5-15H20" fill="none" stroke="#fff" stroke-width="3.8" stroke-linecap="round" stroke-linejoin="round"/>
<circle cx="26" cy="44.5" r="3.6" fill="#fff"/><circle cx="41" cy="44.5" r="3.6" fill="#fff"/>''',
    'receipt': '''<path d="M17 11h30v41l-5-3.2-5 3.2-5-3.2-5 3.2-5-3.2-5 3.2z" fill="#fff"/>
<path d="M23.5 21h17M23.5 28.5h17M23.5 36h10" stroke="{D}" stroke-width="3.2" stroke-linecap="round"/>''',
    'truck': '''<rect x="7" y="16" width="29" height="23" rx="2.5" fill="#fff"/>
<path d="M38 22h8.5l7.5 9v8H38z" fill="#fff"/><path d="M41 25h4.2l4.3 5.5H41z" fill="{D}"/>
<circle cx="17" cy="42" r="5.5" fill="#fff" stroke="{D}" stroke-width="2.6"/>
<circle cx="45" cy="42" r="5.5" fill="#fff" stroke="{D}" stroke-width="2.6"/>''',
    'coin': '''<circle cx="32" cy="32" r="19" fill="#fff"/><circle cx="32" cy="32" r="14.5" fill="none" stroke="{D}" stroke-width="2" opacity=".5"/>
<path d="M25 21.5l7 9 7-9M32 30.5v13.5M25.5 32.5h13M25.5 38.5h13" fill="none" stroke="{D}" stroke-width="3.2" stroke-linecap="round" stroke-linejoin="round"/>''',
    'wallet': '''<path d="M13 19l24-9 4 9z" fill="#fff" opacity=".7"/>
<rect x="9" y="19" width="44" height="32" rx="5" fill="#fff"/>
<rect x="37" y="29" width="17" height="12" rx="3.5" fill="{D}"/><circle cx="43" cy="35" r="2.3" fill="#fff"/>''',
    'banknote': '''<rect x="7" y="17" width="50" height="30" rx="4" fill="#fff"/>
<rect x="11" y="21" width="42" height="22" rx="2" fill="none" stroke="{D}" stroke-width="1.6" opacity=".55"/>
<circle cx="32" cy="32" r="7.5" fill="none" stroke="{D}" stroke-width="3"/>
<circle cx="17" cy="32" r="2.4" fill="{D}"/><circle cx="47" cy="32" r="2.4" fill="{D}"/>''',
    'clipboard': '''<rect x="14" y="12" width="36" height="43" rx="4.5" fill="#fff"/>
<rect x="23.5" y="8" width="17" height="9" rx="3" fill="#fff" stroke="{D}" stroke-width="2.6"/>
<path d="M21.5 28h21M21.5 36h21M21.5 44h13" stroke="{D}" stroke-width="3.2" stroke-linecap="round"/>''',
    'clipcheck': '''<rect x="14" y="12" width="36" height="43" rx="4.5" fill="#fff"/>
<rect x="23.5" y="8" width="17" height="9" rx="3" fill="#fff" stroke="{D}" stroke-width="2.6"/>
<path d="M20 29l3.5 3.5 6-7M20 42l3.5 3.5 6-7" fill="none" stroke="{D}" stroke-width="3.2" stroke-linecap="round" stroke-linejoin="round"/>
<path d="M34 30h9M34 43h9" stroke="{D}" stroke-width="3.2" stroke-linecap="round"/>''',
    'box': '''<path d="M32 9l21 9.5v26L32 54.5 11 44.5v-26z" fill="#fff"/>
<path d="M11.5 18.8L32 28.5l20.5-9.7M32 28.5V54" fill="none" stroke="{D}" stroke-width="2.6" stroke-linejoin="round"/>
<path d="M21.5 13.8l20.5 9.7v7" fill="none" stroke="{D}" stroke-width="2.6" opacity=".6" stroke-linejoin="round"/>''',
    'warehouse': '''<path d="M7 24L32 11l25 13v29H7z" fill="#fff"/>
<rect x="14" y="29" width="36" height="24" fill="{D}"/>
<rect x="18" y="41" width="12.5" height="11" rx="1" fill="#fff"/><rect x="33.5" y="41" width="12.5" height="11" rx="1" fill="#fff"/>
<rect x="25.8" y="30.5" width="12.5" height="9" rx="1" fill="#fff"/>''',
    'puzzle': '''<path d="M9 13h9a5 5 0 0 1 10 0h9v9a5 5 0 0 1 0 10v9H28a5 5 0 0 0-10 0H9v-9a5 5 0 0 0 0-10z" fill="#fff" transform="translate(4 5) scale(1.12)"/>''',
    'chart': '''<rect x="14" y="33" width="8" height="15" rx="1.5" fill="#fff"/><rect x="26" y="25" width="8" height="23" rx="1.5" fill="#fff"/>
<rect x="38" y="29" width="8" height="19" rx="1.5" fill="#fff"/>
<path d="M11 51.5h42" stroke="#fff" stroke-width="3.6" stroke-linecap="round"/>
<path d="M13 24l11-8 10 5 14-10" fill="none" stroke="#fff" stroke-width="3.4" stroke-linecap="round" stroke-linejoin="round"/>
<circle cx="48" cy="11" r="3.2" fill="#fff"/>''',
    'pie': '''<path d="M30 34V16A18 18 0 1 0 48 34z" fill="#fff"/>
<path d="M34.5 29.5v-18a18 18 0 0 1 18 18z" fill="#fff"/>
<path d="M30 34L17 47" stroke="{D}" stroke-width="2.8" stroke-linecap="round"/>''',
    'factory': '''<path d="M7 53V31l12-7.5v7.5l12-7.5v7.5l12-7.5V13h9v40z" fill="#fff"/>
<rect x="13" y="39" width="6.5" height="6.5" rx="1" fill="{D}"/><rect x="25" y="39" width="6.5" height="6.5" rx="1" fill="{D}"/>
<rect x="37" y="39" width="6.5" height="6.5" rx="1" fill="{D}"/>''',
    'person': '''<circle cx="32" cy="20.5" r="9.5" fill="#fff"/>
<path d="M13 53c0-11 8.5-18 19-18s19 7 19 18z" fill="#fff"/>''',
    'staff': '''<circle cx="32" cy="20.5" r="9.5" fill="#fff"/>
<path d="M13 53c0-11 8.5-18 19-18s19 7 19 18z" fill="#fff"/>
<path d="M32 35.5l-3.2 4 3.2 11 3.2-11z" fill="{D}"/>''',
    'people': '''<circle cx="42" cy="19" r="7.5" fill="#fff" opacity=".75"/>
<path d="M30 44c0-8.5 5.5-14.5 12-14.5S54 35.5 54 44z" fill="#fff" opacity=".75"/>
<circle cx="25" cy="23.5" r="8.5" fill="#fff" stroke="{D}" stroke-width="2"/>
<path d="M8 53c0-10 7.5-16.5 17-16.5S42 43 42 53z" fill="#fff" stroke="{D}" stroke-width="2"/>''',
    'card': '''<rect x="7" y="15" width="50" height="34" rx="5" fill="#fff"/>
<polygon points="{STAR}" fill="{D}"/>
<path d="M29 26h21M29 33h21M14 41.5h36" stroke="{D}" stroke-width="3" stroke-linecap="round" opacity=".8"/>''',
    'cards': '''<rect x="17" y="9" width="40" height="27" rx="4" fill="#fff" opacity=".55"/>
<rect x="12" y="16" width="40" height="27" rx="4" fill="#fff" opacity=".8" stroke="{D}" stroke-width="1.6"/>
<rect x="7" y="24" width="40" height="27" rx="4" fill="#fff" stroke="{D}" stroke-width="1.6"/>
<polygon points="{STAR2}" fill="{D}"/>
<path d="M25 33.5h15M13 42.5h27" stroke="{D}" stroke-width="2.8" stroke-linecap="round" opacity=".8"/>''',
    'creditcard': '''<rect x="7" y="15" width="50" height="34" rx="5" fill="#fff"/>
<rect x="7" y="22" width="50" height="7" fill="{D}"/>
<rect x="13" y="35" width="10" height="7.5" rx="1.5" fill="{D}" opacity=".55"/>
<path d="M29 39h20" stroke="{D}" stroke-width="3" stroke-linecap="round" opacity=".8"/>''',
    'idcard': '''<rect x="7" y="13" width="50" height="38" rx="5" fill="#fff"/>
<circle cx="21.5" cy="27" r="5.5" fill="{D}"/><path d="M13 43c0-6 4-9.5 8.5-9.5S30 37 30 43z" fill="{D}"/>
<path d="M35 25h15M35 32h15M35 39h10" stroke="{D}" stroke-width="3" stroke-linecap="round"/>''',
    'tag': '''<path d="M11 14.5a3.5 3.5 0 0 1 3.5-3.5H31l23 23-20 20-23-23z" fill="#fff"/>
<circle cx="21" cy="21" r="4" fill="{D}"/>
<path d="M29.5 34.5l8-8M34.5 39.5l8-8" stroke="{D}" stroke-width="3" stroke-linecap="round" opacity=".6"/>''',
    'medal': '''<path d="M19 7h9.5l7 15h-9.5z" fill="#fff" opacity=".75"/><path d="M45 7h-9.5l-7 15h9.5z" fill="#fff" opacity=".9"/>
<circle cx="32" cy="37" r="15.5" fill="#fff"/>
<polygon points="{STAR3}" fill="{D}"/>''',
    'gift': '''<rect x="11" y="26" width="42" height="10" rx="2" fill="#fff"/><rect x="14.5" y="38" width="35" height="16" rx="1.5" fill="#fff"/>
<rect x="29" y="26" width="6" height="28" fill="{D}"/>
<path d="M32 25c-3.5-8-14-11-14.5-5S26 25 32 25c6 0 15 1 14.5-5S35.5 17 32 25z" fill="none" stroke="#fff" stroke-width="3.2" stroke-linejoin="round"/>''',
    'star': '''<polygon points="{STAR4}" fill="#fff" stroke="#fff" stroke-width="2" stroke-linejoin="round"/>''',
    'tree': '''<rect x="23" y="8" width="18" height="13" rx="2.5" fill="#fff"/>
<path d="M32 21v7M14.5 28h35M14.5 28v9M32 28v9M49.5 28v9" fill="none" stroke="#fff" stroke-width="3" stroke-linecap="round"/>
<rect x="7" y="37" width="15" height="13" rx="2.5" fill="#fff"/><rect x="24.5" y="37" width="15" height="13" rx="2.5" fill="#fff"/>
<rect x="42" y="37" width="15" height="13" rx="2.5" fill="#fff"/>''',
    'barcode': '''<rect x="8" y="12" width="48" height="40" rx="4" fill="#fff"/>
<path d="M14 17v24M18.5 17v24M21.5 17v24M26 17v24M31 17v24M34 17v24M38.5 17v24M43 17v24M46 17v24M50 17v24" stroke="{D}" stroke-width="{BARW}"/>
<path d="M14 46.5h36" stroke="{D}" stroke-width="2.6" stroke-dasharray="3 2" opacity=".7"/>''',
    'gear': '''<path d="{GEAR}" fill="#fff" fill-rule="evenodd"/>''',
    'log': '''<path d="M15 8h23l11 11v37H15z" fill="#fff"/><path d="M38 8v11h11z" fill="{D}" opacity=".35"/>
<path d="M21 27h22M21 34h22M21 41h22M21 48h13" stroke="{D}" stroke-width="3" stroke-linecap="round"/>''',
    'building': '''<rect x="11" y="9" width="28" height="45" rx="2" fill="#fff"/><rect x="41" y="24" width="13" height="30" rx="1.5" fill="#fff" opacity=".8"/>
<path d="M17 16h5v5h-5zM28 16h5v5h-5zM17 26h5v5h-5zM28 26h5v5h-5zM17 36h5v5h-5zM28 36h5v5h-5z" fill="{D}"/>
<rect x="21.5" y="45" width="7" height="9" fill="{D}"/>
<path d="M45 31h5M45 38h5M45 45h5" stroke="{D}" stroke-width="2.6" opacity=".8"/>''',
    'megaphone': '''<path d="M10 26h9l22-13v38L19 38h-9a2 2 0 0 1-2-2V28a2 2 0 0 1 2-2z" fill="#fff"/>
<path d="M17 38l4.5 14h6.5l-3.5-14" fill="#fff"/>
<path d="M47 24c3 2.2 4.5 5 4.5 8s-1.5 5.8-4.5 8M51.5 18c5 3.6 7 8.5 7 14" fill="none" stroke="#fff" stroke-width="3.2" stroke-linecap="round"/>''',
    'key': '''<circle cx="22" cy="25" r="12" fill="#fff"/><circle cx="19" cy="22" r="3.8" fill="{D}"/>
<path d="M30 33l20 20M41.5 44.5l5.5-5.5M47 50l4-4" fill="none" stroke="#fff" stroke-width="5.2" stroke-linecap="round"/>''',
    'lock': '''<path d="M21.5 29v-7.5a10.5 10.5 0 0 1 21 0V29" fill="none" stroke="#fff" stroke-width="5"/>
<rect x="14" y="28" width="36" height="26" rx="4.5" fill="#fff"/>
<circle cx="32" cy="38.5" r="3.8" fill="{D}"/><rect x="30.4" y="40" width="3.2" height="8" rx="1.2" fill="{D}"/>''',
    'database': '''<path d="M13 16c0-4.4 8.5-8 19-8s19 3.6 19 8v32c0 4.4-8.5 8-19 8s-19-3.6-19-8z" fill="#fff"/>
<path d="M13 16c0 4.4 8.5 8 19 8s19-3.6 19-8M13 28c0 4.4 8.5 8 19 8s19-3.6 19-8M13 40c0 4.4 8.5 8 19 8s19-3.6 19-8" fill="none" stroke="{D}" stroke-width="2.6"/>''',
    'power': '''<path d="M22.5 19.5a17 17 0 1 0 19 0" fill="none" stroke="#fff" stroke-width="5" stroke-linecap="round"/>
<path d="M32 11v20" stroke="#fff" stroke-width="5" stroke-linecap="round"/>''',
    'swapbox': '''<path d="M32 9l21 9.5v26L32 54.5 11 44.5v-26z" fill="#fff"/>
<path d="M11.5 18.8L32 28.5l20.5-9.7M32 28.5V54" fill="none" stroke="{D}" stroke-width="2.6" stroke-linejoin="round"/>''',
}

GLYPHS['card'] = GLYPHS['card'].replace('{STAR}', star_points(19.5, 29, 7.2, 3.1))
GLYPHS['cards'] = GLYPHS['cards'].replace('{STAR2}', star_points(17.5, 35, 5.8, 2.5))
GLYPHS['medal'] = GLYPHS['medal'].replace('{STAR3}', star_points(32, 37.5, 9.5, 4.1))
GLYPHS['star'] = GLYPHS['star'].replace('{STAR4}', star_points(32, 33.5, 22, 9.5))
GLYPHS['gear'] = GLYPHS['gear'].replace('{GEAR}', gear_path(32, 32, 22, 16.5, 7, teeth=8))
GLYPHS['barcode'] = GLYPHS['barcode'].replace('{BARW}', '2.2')

# ---- badges: drawn around (0, 0) inside a white disc of radius 11, in {D} ----------------
def S(width=3):
    return f'fill="none" stroke="{{D}}" stroke-width="{width}" stroke-linecap="round" stroke-linejoin="round"'


BADGES = {
    'plus': f'<path d="M-5.5 0h11M0-5.5v11" {S()}/>',
    'minus': f'<path d="M-5.5 0h11" {S()}/>',
    'search': f'<circle cx="-1.6" cy="-1.6" r="4.6" {S(2.6)}/><path d="M1.8 1.8l4.4 4.4" {S()}/>',
    'back': f'<path d="M-2-6l-4 4 4 4" {S()}/><path d="M-6-2h7a5 5 0 0 1 0 10h-2" {S()}/>',
    'forward': f'<path d="M-6 0h11M1.5-4.5L6 0l-4.5 4.5" {S()}/>',
    'check': f'<path d="M-5.5 0.5l3.5 3.5 7-7.5" {S()}/>',
    'list': f'<path d="M-5.5-4.5h11M-5.5 0h11M-5.5 4.5h7" {S(2.5)}/>',
    'star': f'<polygon points="{star_points(0, 0.6, 7.4, 3.1)}" fill="{{D}}"/>',
    'gear': f'<path d="{gear_path(0, 0, 7.5, 5.4, 2.3, teeth=7)}" fill="{{D}}" fill-rule="evenodd"/>',
    'chart': '<rect x="-6.5" y="-1" width="3.6" height="7" rx=".8" fill="{D}"/><rect x="-1.8" y="-6.5" width="3.6" height="12.5" rx=".8" fill="{D}"/><rect x="2.9" y="-3.5" width="3.6" height="9.5" rx=".8" fill="{D}"/>',
    'swap': f'<path d="M-5.5-3h10M1.5-6.5L5-3 1.5.5M5.5 3h-10M-1.5-.5L-5 3l3.5 3.5" {S(2.5)}/>',
    'percent': f'<circle cx="-3.6" cy="-3.6" r="2.3" {S(2.2)}/><circle cx="3.6" cy="3.6" r="2.3" {S(2.2)}/><path d="M4.8-5.6l-9.6 11.2" {S(2.4)}/>',
    'warn': '<path d="M0-6.5v7.5" fill="none" stroke="#fff" stroke-width="3.2" stroke-linecap="round"/><circle cx="0" cy="5" r="1.9" fill="#fff"/>',
    'edit': '<path d="M-6 6l1.2-4.6 7.6-7.6 3.4 3.4-7.6 7.6z" fill="{D}"/>',
    'clock': f'<circle cx="0" cy="0" r="6.2" {S(2.4)}/><path d="M0-3.4V0l2.6 2" {S(2.2)}/>',
    'x': f'<path d="M-4.5-4.5l9 9M4.5-4.5l-9 9" {S()}/>',
}


def tile(light, dark, glyph, badge=None, uid='t'):
    g = GLYPHS[glyph].replace('{D}', dark)
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">',
           '<defs>',
           f'<linearGradient id="{uid}g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{light}"/>'
           f'<stop offset="1" stop-color="{dark}"/></linearGradient>',
           '</defs>',
           '<rect x="3" y="4.5" width="58" height="58" rx="14" fill="#0b1f3a" opacity=".18"/>',
           f'<rect x="2" y="2" width="58" height="58" rx="14" fill="url(#{uid}g)"/>',
           '<path d="M16 2.6h30A13.4 13.4 0 0 1 59.4 16v4C44 27 19 27 2.6 20v-4A13.4 13.4 0 0 1 16 2.6z" fill="#fff" opacity=".16"/>',
           '<rect x="2.5" y="2.5" width="57" height="57" rx="13.5" fill="none" stroke="#000" stroke-opacity=".12"/>']
    if badge:
        out.append(f'<g transform="translate(2.2 2.2) scale(.84)">{g}</g>')
        warn = badge == 'warn'
        disc = '#f5a300' if warn else '#fff'
        out.append(f'<circle cx="48" cy="48" r="12.5" fill="{dark}"/>')
        out.append(f'<circle cx="48" cy="48" r="11" fill="{disc}"/>')
        out.append(f'<g transform="translate(48 48)">{BADGES[badge].replace("{D}", dark)}</g>')
    else:
        out.append(g)
    out.append('</svg>')
    return '\n'.join(out) + '\n'


# id -> (page colour, glyph, badge)
BUTTONS = {
    # business
    'pos': ('trans', 'cart', None),
    'sale-query': ('trans', 'receipt', 'search'),
    'purchase': ('trans', 'truck', 'plus'),
    'purchase-return': ('trans', 'truck', 'back'),
    'purchase-query': ('trans', 'truck', 'search'),
    'receive': ('trans', 'coin', 'plus'),
    'pay': ('trans', 'coin', 'minus'),
    'expense': ('trans', 'wallet', 'minus'),
    'income': ('trans', 'wallet', 'plus'),
    'io-query': ('trans', 'wallet', 'search'),
    'prepay': ('trans', 'banknote', 'forward'),
    'prepay-query': ('trans', 'banknote', 'search'),
    # storage
    'stocktake': ('storage', 'clipcheck', None),
    'stock-change': ('storage', 'swapbox', 'swap'),
    'stock-warning': ('storage', 'box', 'warn'),
    'stock-current': ('storage', 'warehouse', None),
    'stocktake-query': ('storage', 'clipboard', 'search'),
    'stock-change-query': ('storage', 'swapbox', 'search'),
    'split-assemble': ('storage', 'puzzle', None),
    # statistics
    'stat-purchase': ('stats', 'truck', 'chart'),
    'stat-supplier': ('stats', 'factory', 'chart'),
    'stat-member': ('stats', 'person', 'chart'),
    'member-fill-list': ('stats', 'card', 'list'),
    'stat-sale': ('stats', 'cart', 'chart'),
    'goods-track': ('stats', 'tag', 'search'),
    'list-purchase': ('stats', 'truck', 'list'),
    'list-sale': ('stats', 'cart', 'list'),
    'stat-business': ('stats', 'pie', None),
    'stat-staff': ('stats', 'staff', 'chart'),
    'stat-paymode': ('stats', 'wallet', 'chart'),
    'stat-stock': ('stats', 'warehouse', None),
    # members
    'member-add': ('member', 'person', 'plus'),
    'member-level': ('member', 'medal', None),
    'member-category': ('member', 'people', 'list'),
    'member-fill': ('member', 'card', 'plus'),
    'member-card-change': ('member', 'card', 'swap'),
    'member-state': ('member', 'person', 'check'),
    'member-manage': ('member', 'idcard', None),
    'member-transfer': ('member', 'card', 'forward'),
    'points-exchange': ('member', 'gift', None),
    'points-query': ('member', 'gift', 'search'),
    'points-adjust': ('member', 'star', 'edit'),
    'fill-bonus': ('member', 'card', 'percent'),
    'member-batch': ('member', 'cards', None),
    # master data
    'goods': ('daily', 'tag', None),
    'goods-category': ('daily', 'tree', None),
    'supplier': ('daily', 'factory', None),
    'change-type': ('daily', 'swapbox', 'gear'),
    'barcode': ('daily', 'barcode', None),
    'paymode': ('daily', 'creditcard', 'gear'),
    'io-type': ('daily', 'banknote', 'gear'),
    'staff': ('daily', 'staff', None),
    # system
    'settings': ('sys', 'gear', None),
    'operators': ('sys', 'people', 'gear'),
    'syslog': ('sys', 'log', None),
    'company': ('sys', 'building', None),
    'promotion': ('sys', 'megaphone', None),
    'password': ('sys', 'key', None),
    'lock': ('sys', 'lock', None),
    'db-clean': ('sys', 'database', 'x'),
}

NAV = {
    'trans': ('trans', 'cart'),
    'storage': ('storage', 'warehouse'),
    'statistics': ('stats', 'chart'),
    'member': ('member', 'idcard'),
    'daily': ('daily', 'tag'),
    'sysconf': ('sys', 'gear'),
    'exit': ('exit', 'power'),
}

# ---- header, navigation column, page frame, about box -------------------------------------
HEAD_STOPS = '<stop offset="0" stop-color="#2a7ce0"/><stop offset=".55" stop-color="#1559b8"/><stop offset="1" stop-color="#0c3d86"/>'
GOLD = '#f6b51e'


def logo(x, y, r, uid):
    """A gold disc with a gull over a wave: the product's mark."""
    s = r / 30.0
    return f'''<g transform="translate({x} {y}) scale({s:.4f})">
<defs><linearGradient id="{uid}lg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffe27a"/><stop offset="1" stop-color="#f0a10a"/></linearGradient></defs>
<circle cx="0" cy="2" r="30" fill="#06285a" opacity=".35"/>
<circle cx="0" cy="0" r="30" fill="url(#{uid}lg)"/>
<circle cx="0" cy="0" r="26.5" fill="none" stroke="#fff" stroke-width="2" opacity=".7"/>
<path d="M-19-2c6-9 13-11 19-3 6-8 13-6 19 3-7-4-13-3.5-19 5-6-8.5-12-9-19-5z" fill="#0f4c9c"/>
<path d="M-20 12c5-4 10-4 15 0s10 4 15 0 10-4 15 0" fill="none" stroke="#0f4c9c" stroke-width="3.4" stroke-linecap="round"/>
</g>'''


def header_left():
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="420" height="93" viewBox="0 0 420 93">
<defs><linearGradient id="h" x1="0" y1="0" x2="0" y2="1">{HEAD_STOPS}</linearGradient>
<radialGradient id="glow" cx="46" cy="40" r="120" gradientUnits="userSpaceOnUse"><stop offset="0" stop-color="#fff" stop-opacity=".28"/><stop offset="1" stop-color="#fff" stop-opacity="0"/></radialGradient></defs>
<rect width="420" height="93" fill="url(#h)"/>
<rect width="420" height="93" fill="url(#glow)"/>
<path d="M0 70C80 56 170 84 260 74s120-12 160-8v27H0z" fill="#fff" opacity=".06"/>
{logo(46, 44, 31, 'a')}
<rect y="89" width="420" height="4" fill="{GOLD}"/>
</svg>
'''


def header_middle():
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="100" height="93" viewBox="0 0 100 93" preserveAspectRatio="none">
<defs><linearGradient id="h" x1="0" y1="0" x2="0" y2="1">{HEAD_STOPS}</linearGradient></defs>
<rect width="100" height="93" fill="url(#h)"/>
<path d="M0 74C30 70 70 70 100 72v21H0z" fill="#fff" opacity=".05"/>
<rect y="89" width="100" height="4" fill="{GOLD}"/>
</svg>
'''


def header_right():
    # storefronts and shopping bags in light outlines, fading out to the left
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="360" height="93" viewBox="0 0 360 93">
<defs><linearGradient id="h" x1="0" y1="0" x2="0" y2="1">{HEAD_STOPS}</linearGradient>
<linearGradient id="fade" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#fff" stop-opacity="0"/><stop offset=".45" stop-color="#fff" stop-opacity=".22"/><stop offset="1" stop-color="#fff" stop-opacity=".32"/></linearGradient></defs>
<rect width="360" height="93" fill="url(#h)"/>
<g fill="url(#fade)">
<path d="M40 89V52h50v37zM46 58h38v14H46z" fill-rule="evenodd"/>
<path d="M36 52l8-12h42l8 12z"/>
<path d="M110 89V34h64v55zM118 42h20v16h-20zM146 42h20v16h-20zM132 66h20v23h-20z" fill-rule="evenodd"/>
<path d="M104 34l10-14h56l10 14z"/>
<path d="M196 89V46h46v43zM203 54h32v12h-32z" fill-rule="evenodd"/>
<path d="M192 46l8-10h38l8 10z"/>
</g>
<g fill="none" stroke="#fff" stroke-width="3" stroke-linejoin="round" opacity=".55">
<path d="M262 40h34l4 40h-42z"/><path d="M270 46v-8a9 9 0 0 1 18 0v8" stroke-linecap="round"/>
<path d="M306 50h28l3 32h-34z" opacity=".8"/><path d="M313 55v-6a7 7 0 0 1 14 0v6" stroke-linecap="round" opacity=".8"/>
</g>
<g fill="#fff" opacity=".5"><circle cx="236" cy="18" r="2"/><circle cx="300" cy="14" r="1.5"/><circle cx="340" cy="28" r="2.2"/><circle cx="272" cy="24" r="1.2"/></g>
<rect y="89" width="360" height="4" fill="{GOLD}"/>
</svg>
'''


def nav_back():
    return '''<svg xmlns="http://www.w3.org/2000/svg" width="177" height="600" viewBox="0 0 177 600" preserveAspectRatio="none">
<defs><linearGradient id="n" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#174a8c"/><stop offset="1" stop-color="#0a2550"/></linearGradient>
<linearGradient id="e" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#000" stop-opacity="0"/><stop offset="1" stop-color="#000" stop-opacity=".25"/></linearGradient></defs>
<rect width="177" height="600" fill="url(#n)"/>
<rect x="150" width="27" height="600" fill="url(#e)"/>
<rect x="176" width="1" height="600" fill="#071b3b"/>
</svg>
'''


def nav_bottom():
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="177" height="150" viewBox="0 0 177 150">
<g fill="none" stroke="#fff" stroke-linecap="round" stroke-linejoin="round" opacity=".16" stroke-width="4">
<path d="M30 58h14l10 40h58l10-30H50"/>
</g>
<g fill="#fff" opacity=".16"><circle cx="62" cy="112" r="7"/><circle cx="104" cy="112" r="7"/></g>
<g opacity=".55">{logo(140, 122, 14, 'n')}</g>
<path d="M14 138h110" stroke="{GOLD}" stroke-width="2" opacity=".6"/>
</svg>
'''


def frame_tile():
    return '''<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
<rect width="48" height="48" fill="#f2f6fb"/>
<g fill="#e3ebf5"><circle cx="12" cy="12" r="1.6"/><circle cx="36" cy="36" r="1.6"/></g>
<g fill="#eaf0f8"><circle cx="36" cy="12" r="1"/><circle cx="12" cy="36" r="1"/></g>
</svg>
'''


def frame_title():
    return '''<svg xmlns="http://www.w3.org/2000/svg" width="400" height="43" viewBox="0 0 400 43" preserveAspectRatio="none">
<defs><linearGradient id="t" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#3d88e0"/><stop offset="1" stop-color="#1a56a6"/></linearGradient></defs>
<rect width="400" height="43" fill="url(#t)"/>
<rect width="400" height="1" fill="#fff" opacity=".35"/>
<rect y="40" width="400" height="3" fill="#f6b51e"/>
</svg>
'''


def frame_border():
    return '''<svg xmlns="http://www.w3.org/2000/svg" width="10" height="100" viewBox="0 0 10 100" preserveAspectRatio="none">
<defs><linearGradient id="b" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#c3d6ee"/><stop offset="1" stop-color="#eef3fa"/></linearGradient></defs>
<rect width="10" height="100" fill="url(#b)"/>
<rect width="1" height="100" fill="#8fb0d9"/>
</svg>
'''


def frame_bottom():
    return '''<svg xmlns="http://www.w3.org/2000/svg" width="400" height="20" viewBox="0 0 400 20" preserveAspectRatio="none">
<defs><linearGradient id="f" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#dbe7f5"/><stop offset="1" stop-color="#b9cfea"/></linearGradient></defs>
<rect width="400" height="20" fill="url(#f)"/>
<rect width="400" height="1" fill="#9dbbe0"/>
</svg>
'''


def about():
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="420" height="170" viewBox="0 0 420 170">
<defs><linearGradient id="h" x1="0" y1="0" x2="0" y2="1">{HEAD_STOPS}</linearGradient></defs>
<rect width="420" height="170" fill="url(#h)"/>
<path d="M0 130C90 110 200 150 300 136s90-10 120-6v40H0z" fill="#fff" opacity=".07"/>
<path d="M0 146C110 132 220 162 420 144v26H0z" fill="#fff" opacity=".06"/>
{logo(210, 78, 52, 'b')}
<rect y="166" width="420" height="4" fill="{GOLD}"/>
</svg>
'''


def app_icon():
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
{logo(32, 31, 30, 'i')}
</svg>
'''


def write(rel, text):
    path = os.path.join(HERE, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)
    return rel


def main():
    files = []
    for name, (page, glyph, badge) in BUTTONS.items():
        light, dark = COLOURS[page]
        files.append(write(f'btn/{name}.svg', tile(light, dark, glyph, badge)))
    for name, (page, glyph) in NAV.items():
        light, dark = COLOURS[page]
        files.append(write(f'nav/{name}.svg', tile(light, dark, glyph)))
    files.append(write('nav/back.svg', nav_back()))
    files.append(write('nav/bottom.svg', nav_bottom()))
    files.append(write('header/left.svg', header_left()))
    files.append(write('header/middle.svg', header_middle()))
    files.append(write('header/right.svg', header_right()))
    files.append(write('frame/tile.svg', frame_tile()))
    files.append(write('frame/title.svg', frame_title()))
    files.append(write('frame/border.svg', frame_border()))
    files.append(write('frame/bottom.svg', frame_bottom()))
    files.append(write('about.svg', about()))
    files.append(write('logo.svg', app_icon()))
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/main">']
    lines += [f'  <file alias="{f}">images/{f}</file>' for f in sorted(files)]
    lines += ['</qresource>', '</RCC>', '']
    with open(os.path.join(HOST, 'pMainImages.qrc'), 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines))


if __name__ == '__main__':
    main()
